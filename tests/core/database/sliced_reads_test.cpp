// The reads that step long tables a slice at a time give the rows, in the order, of the
// statements they stand for: ties kept in table order, numbers before text, NULL-able and
// oddly stored values read as the row reader reads them; the counts match the lists.

#include "db_test_support.h"
#include "core/database/database.h"
#include "tests/support/wait_factor.h"

#include <QCoreApplication>

using namespace korvane;
using korvane::test::await;
using korvane::test::failureOf;
using korvane::test::RawDb;
using korvane::test::TempDatabase;

namespace {

QStringList idsOf(const std::vector<UserProfile>& users)
{
    QStringList ids;
    for (const UserProfile& u : users)
        ids << u.id;
    return ids;
}

// Waits until a packed list has every row in order (the rest is ordered on the event loop).
template <class Row> void waitComplete(const RowList<Row>& list)
{
    QVERIFY(QTest::qWaitFor([&] { return list.complete(); }, test::waitMs(30000)));
}

} // namespace

class SlicedReadsTest : public QObject {
    Q_OBJECT

private slots:
    // Over files of a few and of many rows (several sorted runs), with created_at ties, reals
    // and text that reads as a number: the same rows in the same order as the statement.
    void allUsersMatchTheStatement_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("a few") << 7;
        QTest::newRow("just over the rows read first") << 300;
        QTest::newRow("several sorted runs") << 140000;
    }
    void allUsersMatchTheStatement()
    {
        QFETCH(int, count);
        TempDatabase t;
        QCOMPARE(await(t.db->countRows(t.db->userProfiles())), std::int64_t(0));
        {
            RawDb raw(t.dbPath());
            raw.exec("BEGIN");
            raw.exec(QStringLiteral("WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r WHERE i < %1) "
                                    "INSERT INTO user_profiles (id, email, full_name, created_at, updated_at) SELECT "
                                    "printf('u%07d', (i * 7919) % 1000003), CASE WHEN i % 3 THEN 'e' || i END, "
                                    "'Name ' || i, 1700000000 + (i * 13) % 997, 1 FROM r")
                         .arg(count));
            raw.exec("UPDATE user_profiles SET created_at = 1700000500.75 WHERE rowid % 11 = 0");
            raw.exec("UPDATE user_profiles SET created_at = ' 1700000001' WHERE rowid = 3");
            raw.exec("COMMIT");
        }
        const std::vector<UserProfile> expected = await(t.db->getAllUsers());
        QCOMPARE(int(expected.size()), count);
        const RowList<UserProfile> list = await(t.db->getAllUsersInSlices());
        // A long list is handed out with its first rows, in order, before the rest is read.
        QCOMPARE(list.complete(), count <= 256);
        const std::vector<UserProfile> early(list.begin(), list.end());
        QCOMPARE(int(early.size()), std::min(count, 256));
        QCOMPARE(idsOf(early), idsOf(expected).mid(0, qsizetype(early.size())));
        waitComplete(list);
        std::vector<UserProfile> got(list.begin(), list.end());
        QCOMPARE(idsOf(got), idsOf(expected));
        for (std::size_t i = 0; i < got.size(); i += std::max<std::size_t>(1, got.size() / 500)) {
            QCOMPARE(got[i].email, expected[i].email);
            QCOMPARE(got[i].fullName, expected[i].fullName);
            QCOMPARE(got[i].createdAt, expected[i].createdAt);
            QCOMPARE(got[i].goal, expected[i].goal);
        }
        QCOMPARE(await(t.db->countRows(t.db->userProfiles())), std::int64_t(count));
        const std::optional<UserProfile> newest = await(t.db->getNewestUser());
        QVERIFY(newest);
        QCOMPARE(newest->id, expected.front().id);
    }

    // The first exercises by name: text by its bytes, numbers first, ties in table order; the
    // count of sessions stops at 1000 as the sessions query does.
    void firstExercisesAndCountsMatchTheStatements()
    {
        TempDatabase t;
        await(t.db->insert(t.db->userProfiles(), UserProfilesCompanion::insert("u1")));
        {
            RawDb raw(t.dbPath());
            raw.exec("BEGIN");
            raw.exec("WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r WHERE i < 3000) "
                     "INSERT INTO exercises (id, name, muscle_group) SELECT 'e' || i, CASE WHEN i % 500 = 0 THEN 'Ä' "
                     "WHEN i % 7 = 0 THEN 'same' ELSE 'x' || ((i * 37) % 3001) END, 'legs' FROM r");
            raw.exec("INSERT INTO exercises (id, name, muscle_group) VALUES ('n1', 42, 'legs'), ('n2', 'a', 'legs')");
            raw.exec("WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r WHERE i < 1500) INSERT INTO "
                     "workout_sessions (id, user_id, name, start_time) SELECT 's' || i, 'u1', 'S', i FROM r");
            raw.exec("COMMIT");
        }
        const std::vector<Exercise> all = await(t.db->getAllExercises());
        for (int limit : {0, 1, 100, 5000}) {
            const std::vector<Exercise> first = await(t.db->getFirstExercises(limit));
            QCOMPARE(int(first.size()), std::min<int>(limit, int(all.size())));
            for (std::size_t i = 0; i < first.size(); ++i)
                QCOMPARE(first[i].id, all[i].id);
        }
        QCOMPARE(await(t.db->countRows(t.db->exercises())), std::int64_t(all.size()));
        QCOMPARE(await(t.db->countWorkoutSessions("u1")), std::int64_t(1000));
        QCOMPARE(await(t.db->countWorkoutSessions("nobody")), std::int64_t(0));
        QVERIFY(!await(TempDatabase().db->getNewestUser()));
    }

    // A value the reader refuses in a row read after the list was handed out ends the list with
    // the error naming the row; a refused created_at is met before (it orders the list).
    void refusedRowBeyondTheFirstRowsFailsTheList_data()
    {
        QTest::addColumn<QString>("update");
        QTest::addColumn<bool>("atOnce");
        QTest::addColumn<QString>("place");
        QTest::newRow("age, an old row") << "SET age = 'old' WHERE id = 'u0990'" << false
                                         << "(table user_profiles, column age, row id 'u0990')";
        QTest::newRow("created_at, an old row") << "SET created_at = 'later' WHERE id = 'u0990'" << true
                                                << "(table user_profiles, column created_at, row id 'u0990')";
        QTest::newRow("age, a first row")
            << "SET age = 'old' WHERE id = 'u0002'" << true << "(table user_profiles, column age, row id 'u0002')";
    }
    void refusedRowBeyondTheFirstRowsFailsTheList()
    {
        QFETCH(QString, update);
        QFETCH(bool, atOnce);
        QFETCH(QString, place);
        TempDatabase t;
        await(t.db->countRows(t.db->userProfiles()));
        {
            RawDb raw(t.dbPath());
            raw.exec("WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r WHERE i < 1000) INSERT INTO "
                     "user_profiles (id, created_at, updated_at) SELECT printf('u%04d', i), 1700000000 - i, 1 FROM r");
            raw.exec("UPDATE user_profiles " + update);
        }
        QString text;
        if (atOnce) {
            text = errorText(failureOf(t.db->getAllUsersInSlices()));
        } else {
            const RowList<UserProfile> list = await(t.db->getAllUsersInSlices());
            QCOMPARE(int(list.size()), 256);
            QVERIFY(QTest::qWaitFor([&] { return list.failure() != nullptr; }, test::waitMs(30000)));
            QVERIFY(list.complete());
            text = errorText(list.failure());
        }
        QVERIFY2(text.endsWith(place), qPrintable(text));
    }

    // The console's own writes while the rest of a list is read (they invalidate it) neither
    // break the read nor put a row out of order: the list completes with the rows it began with
    // that are still there, in order.
    void ownWritesDuringTheRestKeepTheListInOrder()
    {
        TempDatabase t;
        await(t.db->countRows(t.db->userProfiles()));
        RawDb(t.dbPath())
            .exec("WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r WHERE i < 60000) "
                  "INSERT INTO user_profiles (id, created_at, updated_at) SELECT printf('u%05d', i), "
                  "1700000000 + (i * 7919) % 60000, 1 FROM r");
        const std::vector<UserProfile> before = await(t.db->getAllUsers());
        const RowList<UserProfile> list = await(t.db->getAllUsersInSlices());
        QVERIFY(!list.complete());
        // The last row of the table, which the rest reaches last; the row added then takes its
        // rowid.
        QCOMPARE(await(t.db->deleteById(t.db->userProfiles(), QStringLiteral("u60000"))), 1);
        await(t.db->insert(t.db->userProfiles(), UserProfilesCompanion::insert("added")));
        waitComplete(list);
        QVERIFY(!list.failure());
        QStringList expected = idsOf(before);
        expected.removeOne(QStringLiteral("u60000"));
        QCOMPARE(idsOf(std::vector<UserProfile>(list.begin(), list.end())), expected);
    }

    // A bad stored value met during a sliced read names its place, as the plain read does.
    void badValueInALongReadNamesItsPlace()
    {
        TempDatabase t;
        await(t.db->insert(t.db->userProfiles(), UserProfilesCompanion::insert("u1")));
        RawDb(t.dbPath()).exec("INSERT INTO user_profiles (id, created_at) VALUES ('u2', 'later')");
        const QString text = errorText(failureOf(t.db->getAllUsersInSlices()));
        QVERIFY2(text.startsWith("FormatException: Invalid radix-10 number"), qPrintable(text));
        QVERIFY2(text.endsWith("(table user_profiles, column created_at, row id 'u2')"), qPrintable(text));
        QCOMPARE(errorText(failureOf(t.db->getNewestUser())), text);
    }
};

QTEST_GUILESS_MAIN(SlicedReadsTest)
#include "sliced_reads_test.moc"
