// The CREATE statements against the hand-written schema file and against what SQLite itself
// stored, read back with the sqlite3 command-line tool; the order of the opening statements.

#include "db_test_support.h"
#include "core/database/database.h"
#include "tests/support/test_env.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

using namespace korvane;
using korvane::test::await;

class SchemaTest : public QObject {
    Q_OBJECT

private:
    static QStringList goldenStatements()
    {
        QFile f(QStringLiteral(KORVANE_DB_GOLDEN_DIR "/schema_v9.sql"));
        if (!f.open(QIODevice::ReadOnly))
            qFatal("golden schema missing");
        QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return lines;
    }

private slots:
    void weightEntriesStatementIsTheWorkedExample()
    {
        const WeightEntriesTable table;
        QCOMPARE(table.createStatement(),
                 QStringLiteral(
                     "CREATE TABLE IF NOT EXISTS \"weight_entries\" (\"id\" TEXT NOT NULL, \"user_id\" TEXT NOT NULL "
                     "REFERENCES user_profiles (id), \"weight_kg\" REAL NOT NULL, \"date\" INTEGER NOT NULL, \"notes\" "
                     "TEXT NULL, \"created_at\" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS "
                     "INTEGER)), PRIMARY KEY (\"id\"));"));
    }

    void generatedStatementsMatchTheGoldenFile()
    {
        AppDatabase db(_openConnection([] { return QString(); }));
        const auto entities = db.allSchemaEntities();
        const QStringList golden = goldenStatements();
        QCOMPARE(int(entities.size()), 41);
        QCOMPARE(golden.size(), 41);
        for (int i = 0; i < 41; ++i)
            QCOMPARE(entities[std::size_t(i)]->createStatement(), golden[i]);
    }

    // What SQLite keeps of each statement: "IF NOT EXISTS" and the semicolon are dropped.
    void freshFileHoldsTheGoldenSchema()
    {
        const QString cli = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
        if (cli.isEmpty())
            QSKIP("sqlite3 command-line tool not installed");
        test::TempDatabase t;
        await(t.db->getAllUsers());

        QProcess p;
        p.start(cli, {QStringLiteral("-batch"), QStringLiteral("-noheader"), t.dbPath(),
                      QStringLiteral("SELECT sql FROM sqlite_master WHERE sql IS NOT NULL ORDER BY rowid;")});
        QVERIFY(p.waitForFinished(korvane::test::waitMs(10000)));
        QCOMPARE(p.exitCode(), 0);
        const QStringList stored =
            QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);

        QStringList expected;
        for (QString s : goldenStatements()) {
            s.replace(QStringLiteral("CREATE TABLE IF NOT EXISTS "), QStringLiteral("CREATE TABLE "));
            if (s.endsWith(QLatin1Char(';')))
                s.chop(1);
            expected << s;
        }
        QCOMPARE(stored, expected);

        p.start(cli, {t.dbPath(), QStringLiteral("PRAGMA user_version;")});
        QVERIFY(p.waitForFinished(korvane::test::waitMs(10000)));
        QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), QStringLiteral("9"));
    }

    void newFileRunsCreateAllInOrder()
    {
        test::TempDatabase t;
        await(t.db->getPhotoCount(QStringLiteral("nobody")));
        const QStringList& s = t.statements();
        // The creation and the new version commit together; foreign keys go on after the
        // transaction, where the pragma takes effect.
        QCOMPARE(s.size(), 3 + 41 + 3 + 1);
        QCOMPARE(s.mid(0, 3), QStringList({QStringLiteral("PRAGMA user_version;"), QStringLiteral("BEGIN IMMEDIATE"),
                                           QStringLiteral("PRAGMA user_version;")}));
        const QStringList golden = goldenStatements();
        for (int i = 0; i < 41; ++i)
            QCOMPARE(s[3 + i], golden[i]);
        QCOMPARE(s.mid(44, 3), QStringList({QStringLiteral("PRAGMA user_version = 9;"), QStringLiteral("COMMIT"),
                                            QStringLiteral("PRAGMA foreign_keys = ON")}));
        QVERIFY(s[47].startsWith(QStringLiteral("SELECT COUNT(")));

        test::RawDb raw(t.dbPath());
        QCOMPARE(raw.userVersion(), 9);
        QCOMPARE(raw.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table'")),
                 QStringLiteral("28"));
        QCOMPARE(raw.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND sql IS NOT "
                                           "NULL")),
                 QStringLiteral("13"));
    }

    // A file of the current version is neither created nor upgraded and its version not rewritten;
    // foreign keys are switched on at every opening.
    void currentFileOnlyReadsVersionAndEnablesForeignKeys()
    {
        {
            test::TempDatabase first;
            await(first.db->getAllUsers());
            test::TempDatabase second; // a new run over a copy of the file
            QDir().mkpath(QFileInfo(second.dbPath()).absolutePath());
            QVERIFY(QFile::copy(first.dbPath(), second.dbPath()));
            await(second.db->getAllUsers());
            QCOMPARE(second.statements(),
                     QStringList({QStringLiteral("PRAGMA user_version;"), QStringLiteral("PRAGMA foreign_keys = ON"),
                                  QStringLiteral("SELECT * FROM \"user_profiles\" ORDER BY \"created_at\" DESC;")}));
            SqliteStatement st(t_connection(second), QStringLiteral("PRAGMA foreign_keys"), {});
            QVERIFY(st.step());
            QCOMPARE(std::get<std::int64_t>(st.row().at(0)), 1);
        }
    }

    void descriptorsDescribeTheirTables()
    {
        AppDatabase db(_openConnection([] { return QString(); }));
        QCOMPARE(db.appSettings().primaryKey().size(), std::size_t(1));
        QCOMPARE(db.appSettings().keyColumn().sqlName, QStringLiteral("key"));
        QCOMPARE(db.weightEntries().keyColumn().sqlName, QStringLiteral("id"));
        QCOMPARE(db.foods().column(u"calories_per100g")->fieldName, QStringLiteral("caloriesPer100g"));
        QCOMPARE(db.userProfiles().column(u"protein_goal_g")->fieldName, QStringLiteral("proteinGoalG"));
        QCOMPARE(db.userProfiles().columns().size(), std::size_t(23));
        QCOMPARE(db.userSurveys().columns().size(), std::size_t(46));
        // Members are made once and kept.
        QCOMPARE(&db.weightEntries(), &db.weightEntries());
        QCOMPARE(&db.recoveryLogsUserDateIdx(), &db.recoveryLogsUserDateIdx());

        // Equal when of the same descriptor class with the same SQL name.
        const WeightEntriesTable other;
        QVERIFY(db.weightEntries() == other);
        QCOMPARE(db.weightEntries().hash(), other.hash());
        QVERIFY(!(static_cast<const TableBase&>(db.weightEntries()) == db.exercises()));
    }

private:
    // The open connection of a TempDatabase (after its first statement).
    static SqliteConnection& t_connection(test::TempDatabase& t) { return t.db->connection()->ensureOpen(*t.db); }
};

QTEST_GUILESS_MAIN(SchemaTest)
#include "schema_test.moc"
