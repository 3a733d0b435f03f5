// Files and folders the console cannot use: each gives a clear error at the first query, the
// run remembers it where it should, and nothing is written beyond what ran before the failure.

#include "db_test_support.h"
#include "core/database/database.h"

#include "core/platform/debug_console.h"

#include <QFile>
#include <QSemaphore>
#include <thread>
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

    // Another program holding the file locked past the busy time-out fails that statement only:
    // the next one opens the file as if nothing had happened.
    void lockedFileIsRetried_data()
    {
        QTest::addColumn<bool>("unversioned");
        QTest::newRow("file without schema") << true;
        QTest::newRow("file of the current version") << false;
    }
    void lockedFileIsRetried()
    {
        QFETCH(bool, unversioned);
        TempDatabase t;
        if (unversioned) {
            makeUnversionedFile(t.dbPath());
        } else {
            TempDatabase first;
            await(first.db->insert(first.db->userProfiles(), UserProfilesCompanion::insert("u1")));
            QDir().mkpath(QFileInfo(t.dbPath()).absolutePath());
            QVERIFY(QFile::copy(first.dbPath(), t.dbPath()));
        }
        t.db->connection()->setBusyTimeoutMs(0);
        auto other = std::make_unique<RawDb>(t.dbPath());
        other->exec("BEGIN EXCLUSIVE");

        const auto first = failureOf(t.db->getAllUsers());
        QCOMPARE(sqliteCode(first), kBusy);
        QCOMPARE(sqliteCode(failureOf(t.db->getAllExercises())), kBusy);
        other->exec("COMMIT");
        other.reset();

        QCOMPARE(await(t.db->getAllUsers()).size(), std::size_t(unversioned ? 0 : 1));
        await(t.db->insert(t.db->userProfiles(), UserProfilesCompanion::insert("u2")));
        RawDb raw(t.dbPath());
        QCOMPARE(raw.userVersion(), 9);
        QCOMPARE(raw.scalar("SELECT count(*) FROM user_profiles"), unversioned ? "1" : "2");
    }

    // A lock that another connection lets go of within the busy time-out is waited out.
    void briefLockIsWaitedOut_data()
    {
        QTest::addColumn<bool>("opened");
        QTest::newRow("at the first statement") << false;
        QTest::newRow("once the file is open") << true;
    }
    void briefLockIsWaitedOut()
    {
        QFETCH(bool, opened);
        TempDatabase t;
        if (opened)
            QCOMPARE(await(t.db->getAllUsers()).size(), std::size_t(0));
        else
            makeUnversionedFile(t.dbPath());

        QSemaphore locked;
        std::thread holder([&] {
            RawDb other(t.dbPath());
            other.exec("BEGIN EXCLUSIVE");
            locked.release();
            // Well inside the busy time-out, long enough for the insert to meet the lock.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            other.exec("COMMIT");
        });
        locked.acquire();
        const auto write = failureOf(t.db->insert(t.db->userProfiles(), UserProfilesCompanion::insert("u1")));
        holder.join();
        QVERIFY2(!write, qPrintable(errorText(write)));
        QCOMPARE(RawDb(t.dbPath()).scalar("SELECT id FROM user_profiles"), "u1");
    }

    // A date-time written by another tool beyond the instants a value can hold fails the read
    // with a clear error rather than overflowing into some other date.
    void dateTimeOutsideTheRange_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("reads");
        QTest::newRow("largest integer") << "9223372036854775807" << false;
        QTest::newRow("smallest integer") << "-9223372036854775808" << false;
        QTest::newRow("just past the last day") << "8640000000001" << false;
        QTest::newRow("just before the first day") << "-8640000000001" << false;
        QTest::newRow("as text") << "'99999999999999999'" << false;
        QTest::newRow("last second") << "8640000000000" << true;
        QTest::newRow("first second") << "-8640000000000" << true;
    }
    void dateTimeOutsideTheRange()
    {
        QFETCH(QString, stored);
        QFETCH(bool, reads);
        TempDatabase t;
        await(t.db->insert(t.db->userProfiles(), UserProfilesCompanion::insert("u")));
        RawDb(t.dbPath())
            .exec("INSERT INTO weight_entries (id, user_id, weight_kg, date) VALUES ('w', 'u', 70.0, " + stored + ")");
        const auto failure = failureOf(t.db->getWeightEntries("u"));
        if (reads) {
            QVERIFY2(!failure, qPrintable(errorText(failure)));
            const auto entries = await(t.db->getWeightEntries("u"));
            QCOMPARE(entries.at(0).date.millisecondsSinceEpoch(), stored.toLongLong() * 1000);
        } else {
            QVERIFY(failure);
            const QString text = errorText(failure);
            QVERIFY2(text.startsWith("FormatException: ") && text.contains("outside the range"), qPrintable(text));
        }
    }

    // A stored value the row reader refuses names where it is: the table, the column and the
    // row's id (its key for app_settings), whatever the query.
    void badStoredValueNamesItsPlace_data()
    {
        QTest::addColumn<QString>("prepare");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("place");
        QTest::newRow("text in user_profiles.created_at")
            << "UPDATE user_profiles SET created_at = 'yesterday' WHERE id = 'u2'"
            << "users"
            << "FormatException: Invalid radix-10 number"
            << "(table user_profiles, column created_at, row id 'u2')";
        QTest::newRow("text in exercises.created_at")
            << "INSERT INTO exercises (id, name, muscle_group, created_at) VALUES ('e7', 'Squat', 'legs', 'soon')"
            << "exercises"
            << "FormatException: Invalid radix-10 number"
            << "(table exercises, column created_at, row id 'e7')";
        QTest::newRow("a real beyond the integers in user_profiles.age")
            << "UPDATE user_profiles SET age = 1e300 WHERE id = 'u1'"
            << "users"
            << "FormatException: Stored real"
            << "(table user_profiles, column age, row id 'u1')";
        QTest::newRow("text in weight_entries.weight_kg")
            << "INSERT INTO weight_entries (id, user_id, weight_kg, date) VALUES ('w9', 'u1', 'heavy', 1)"
            << "weights"
            << "TypeError: Stored text 'heavy' is not a real number"
            << "(table weight_entries, column weight_kg, row id 'w9')";
    }
    void badStoredValueNamesItsPlace()
    {
        QFETCH(QString, prepare);
        QFETCH(QString, query);
        QFETCH(QString, kind);
        QFETCH(QString, place);
        TempDatabase t;
        await(t.db->insert(t.db->userProfiles(), UserProfilesCompanion::insert("u1")));
        await(t.db->insert(t.db->userProfiles(), UserProfilesCompanion::insert("u2")));
        {
            RawDb raw(t.dbPath());
            for (const QString& statement : prepare.split("; "))
                raw.exec(statement);
        }
        std::exception_ptr failure;
        if (query == "users")
            failure = failureOf(t.db->getAllUsers());
        else if (query == "exercises")
            failure = failureOf(t.db->getAllExercises());
        else
            failure = failureOf(t.db->getWeightEntries("u1"));
        QVERIFY(failure);
        const QString text = errorText(failure);
        QVERIFY2(text.startsWith(kind), qPrintable(text));
        QVERIFY2(text.endsWith(place), qPrintable(text));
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
