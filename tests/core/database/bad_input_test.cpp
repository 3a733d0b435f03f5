// Files and folders the console cannot use: each gives a clear error at the first query, the
// run remembers it where it should, and nothing is written beyond what ran before the failure.

#include "db_test_support.h"

#include "core/platform/debug_console.h"

#include <QFile>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace korvane;
using korvane::test::await;
using korvane::test::failureOf;
using korvane::test::RawDb;
using korvane::test::sqliteCode;
using korvane::test::TempDatabase;

namespace {

constexpr int kBusy = 5;
constexpr int kReadOnly = 8;
constexpr int kCantOpen = 14;
constexpr int kNotADatabase = 26;

QByteArray contentOf(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Makes a file unwritable even for root (the immutable flag), or by its mode for other users.
// False when neither works here.
bool makeReadOnly(const QString& path, bool readOnly)
{
    const int fd = ::open(path.toUtf8().constData(), O_RDONLY);
    if (fd >= 0) {
        int flags = 0;
        bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (ok) {
            flags = readOnly ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ok = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        if (ok)
            return true;
    }
    if (geteuid() == 0)
        return false;
    return QFile::setPermissions(path,
                                 readOnly ? QFileDevice::ReadOwner : QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// A database without schema version: opening it has to create the whole schema.
void makeUnversionedFile(const QString& path)
{
    RawDb raw(path);
    raw.exec("CREATE TABLE kept (x INTEGER)");
    raw.exec("INSERT INTO kept VALUES (1)");
}

} // namespace

class BadInputTest : public QObject {
    Q_OBJECT

private slots:
    void notADatabase()
    {
        TempDatabase t;
        QDir().mkpath(QFileInfo(t.dbPath()).absolutePath());
        {
            QFile f(t.dbPath());
            QVERIFY(f.open(QIODevice::WriteOnly));
            for (int i = 0; i < 200; ++i)
                f.write("This is a note, not an SQLite database file.\n");
        }
        const QByteArray before = contentOf(t.dbPath());

        DebugConsoleCapture lines;
        const auto first = failureOf(t.db->getAllUsers());
        QCOMPARE(sqliteCode(first), kNotADatabase);
        QVERIFY(errorText(first).contains("file is not a database"));
        const int opened = lines.withPrefix("[Korvane DB] ").size();
        QCOMPARE(opened, 5); // the korvane folder was there

        const auto second = failureOf(t.db->insert(t.db->userProfiles(), UserProfilesCompanion::insert("u")));
        QCOMPARE(errorText(second), errorText(first));
        QCOMPARE(lines.withPrefix("[Korvane DB] ").size(), opened);
        QCOMPARE(contentOf(t.dbPath()), before);
    }

    void lockedFile()
    {
        TempDatabase t;
        makeUnversionedFile(t.dbPath());
        auto other = std::make_unique<RawDb>(t.dbPath());
        other->exec("BEGIN EXCLUSIVE");

        const auto first = failureOf(t.db->getAllUsers());
        QCOMPARE(sqliteCode(first), kBusy);
        other->exec("COMMIT");
        other.reset();

        // The run keeps the failure; the file is as it was.
        QCOMPARE(errorText(failureOf(t.db->getAllExercises())), errorText(first));
        {
            RawDb raw(t.dbPath());
            QCOMPARE(raw.userVersion(), 0);
            QCOMPARE(raw.column("SELECT name FROM sqlite_master"), QStringList{"kept"});
        }

        // The next run starts again from the stored version.
        AppDatabase nextRun(_openConnection([&] { return t.documents(); }));
        QCOMPARE(await(nextRun.getAllUsers()).size(), std::size_t(0));
        QCOMPARE(RawDb(t.dbPath()).userVersion(), 9);
    }

    void readOnlyFile_data()
    {
        QTest::addColumn<bool>("current");
        QTest::newRow("file of the current version") << true;
        QTest::newRow("file that needs an upgrade") << false;
    }
    void readOnlyFile()
    {
        QFETCH(bool, current);
        // The immutable flag needs a disk file system; the build folder is on one.
        TempDatabase t(QDir::currentPath());
        if (current) {
            TempDatabase first(QDir::currentPath());
            await(first.db->insert(first.db->userProfiles(), UserProfilesCompanion::insert("u1")));
            QDir().mkpath(QFileInfo(t.dbPath()).absolutePath());
            QVERIFY(QFile::copy(first.dbPath(), t.dbPath()));
        } else {
            makeUnversionedFile(t.dbPath());
        }
        if (!makeReadOnly(t.dbPath(), true))
            QSKIP("cannot make a file read-only here");
        const QByteArray before = contentOf(t.dbPath());

        if (current) {
            // Reading works; every write fails with SQLite's read-only error.
            QCOMPARE(await(t.db->getAllUsers()).size(), std::size_t(1));
            const auto write = failureOf(t.db->insert(t.db->userProfiles(), UserProfilesCompanion::insert("u2")));
            QCOMPARE(sqliteCode(write), kReadOnly);
            QCOMPARE(await(t.db->getAllUsers()).size(), std::size_t(1));
        } else {
            const auto first = failureOf(t.db->getAllUsers());
            QCOMPARE(sqliteCode(first) & 0xff, kReadOnly);
            QCOMPARE(errorText(failureOf(t.db->getAllUsers())), errorText(first));
        }
        QVERIFY(makeReadOnly(t.dbPath(), false));
        QCOMPARE(contentOf(t.dbPath()), before);
        QCOMPARE(RawDb(t.dbPath()).userVersion(), current ? 9 : 0);
    }

    // The opener's failure: both error lines, then every statement fails at once, silently.
    void documentsFolderCannotBeCreated_data()
    {
        QTest::addColumn<bool>("known");
        QTest::newRow("a file stands in the way") << true;
        QTest::newRow("no Documents folder") << false;
    }
    void documentsFolderCannotBeCreated()
    {
        QFETCH(bool, known);
        QTemporaryDir dir;
        const QString blocker = dir.path() + "/blocker";
        QFile(blocker).open(QIODevice::WriteOnly);
        const QString documents = known ? blocker + "/Documents" : QString();
        AppDatabase db(_openConnection([documents] { return documents; }));

        DebugConsoleCapture lines;
        const auto first = failureOf(db.getAllUsers());
        QVERIFY(first);
        const QStringList written = lines.withPrefix("[Korvane DB] ");
        QCOMPARE(written.first(), "[Korvane DB] Getting documents directory...");
        QCOMPARE(written.at(written.size() - 2), "[Korvane DB] Error: " + errorText(first));
        QVERIFY(written.last().startsWith("[Korvane DB] Stack: "));
        if (known) {
            QCOMPARE(written.at(3), "[Korvane DB] Creating directory...");
            QVERIFY(errorText(first).contains(blocker));
        }
        QVERIFY(!written.contains("[Korvane DB] Opening database..."));

        for (int i = 0; i < 2; ++i)
            QCOMPARE(errorText(failureOf(db.getPhotoCount("u"))), errorText(first));
        QCOMPARE(lines.withPrefix("[Korvane DB] "), written);
        QCOMPARE(db.connection()->openerState(), LazyConnection::OpenerState::Failed);
        QVERIFY(QFileInfo(blocker).isFile());
    }

    // Opening the file itself failing is not remembered: the next statement tries again.
    void fileThatCannotBeOpenedIsRetried()
    {
        TempDatabase t;
        QDir().mkpath(t.dbPath()); // a folder where the file should be
        QCOMPARE(sqliteCode(failureOf(t.db->getAllUsers())), kCantOpen);
        QVERIFY(QDir(t.dbPath()).removeRecursively());
        QCOMPARE(await(t.db->getAllUsers()).size(), std::size_t(0));
        QCOMPARE(RawDb(t.dbPath()).userVersion(), 9);
    }
};

QTEST_GUILESS_MAIN(BadInputTest)
#include "bad_input_test.moc"
