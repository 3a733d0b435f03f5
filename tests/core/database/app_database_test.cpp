// AppDatabase over real files: the opener and its lines, the five queries and the three write
// forms with their exact statements, constraints, and the provider.

#include "db_test_support.h"
#include "core/database/database.h"

#include "core/platform/debug_console.h"
#include "core/providers/app_providers.h"

#include <QFile>

using namespace korvane;
using korvane::test::await;
using korvane::test::failureOf;
using korvane::test::RawDb;
using korvane::test::sqliteCode;
using korvane::test::TempDatabase;

namespace {

constexpr int kForeignKeyFailed = 787; // SQLITE_CONSTRAINT_FOREIGNKEY

QString errorOf(const std::exception_ptr& e)
{
    return errorText(e);
}

QCoro::Task<std::int64_t> addUser(AppDatabase& db, const QString& id, std::int64_t createdAt = 0)
{
    auto c = UserProfilesCompanion::insert(id, {.email = id + "@example.com", .fullName = "User " + id});
    if (createdAt)
        c.createdAt = DateTime::fromSecondsSinceEpoch(createdAt);
    return db.insert(db.userProfiles(), c);
}

} // namespace

class AppDatabaseTest : public QObject {
    Q_OBJECT

private slots:
    void constructionTouchesNothing()
    {
        DebugConsoleCapture lines;
        TempDatabase t;
        QCOMPARE(lines.withPrefix("[Korvane DB] ").size(), 0);
        QVERIFY(!QFileInfo::exists(QFileInfo(t.dbPath()).absolutePath()));
        QCOMPARE(t.db->connection()->openerState(), LazyConnection::OpenerState::NotRun);
    }

    void openerWritesItsLines_data()
    {
        QTest::addColumn<bool>("folderPresent");
        QTest::newRow("korvane folder missing") << false;
        QTest::newRow("korvane folder present") << true;
    }
    void openerWritesItsLines()
    {
        QFETCH(bool, folderPresent);
        TempDatabase t;
        if (folderPresent)
            QDir().mkpath(t.documents() + "/korvane");
        DebugConsoleCapture lines;
        await(t.db->getAllUsers());
        QStringList expected{"[Korvane DB] Getting documents directory...", "[Korvane DB] Documents: " + t.documents(),
                             "[Korvane DB] DB path: " + t.dbPath()};
        if (!folderPresent)
            expected << "[Korvane DB] Creating directory..."
                     << "[Korvane DB] Directory created.";
        expected << "[Korvane DB] Opening database..."
                 << "[Korvane DB] Database opened successfully.";
        QCOMPARE(lines.withPrefix("[Korvane DB] "), expected);

        await(t.db->getAllExercises());
        QCOMPARE(lines.withPrefix("[Korvane DB] "), expected);
    }

    void statementsBeforeOpeningShareOneOpening()
    {
        TempDatabase t;
        DebugConsoleCapture lines;
        auto users = t.db->getAllUsers();
        auto photos = t.db->getPhotoCount("u1");
        QCOMPARE(await(std::move(photos)), 0);
        QCOMPARE(await(std::move(users)).size(), std::size_t(0));
        QCOMPARE(lines.lines().count("[Korvane DB] Getting documents directory..."), 1);
        QCOMPARE(lines.lines().count("[Korvane DB] Database opened successfully."), 1);
        QCOMPARE(t.statements().count("BEGIN IMMEDIATE"), 1); // one creation
        QCOMPARE(t.statements().count("PRAGMA foreign_keys = ON"), 1);
    }

    void insertedUserTakesTheDefaults()
    {
        TempDatabase t;
        const std::int64_t before = QDateTime::currentSecsSinceEpoch();
        await(t.db->insert(t.db->userProfiles(),
                           UserProfilesCompanion::insert("u1", {.email = "a@b.c", .fullName = "Ann"})));
        const std::int64_t after = QDateTime::currentSecsSinceEpoch();
        QVERIFY(
            t.statements().contains(R"(INSERT INTO "user_profiles" ("id", "email", "full_name") VALUES (?, ?, ?))"));

        const auto users = await(t.db->getAllUsers());
        QCOMPARE(users.size(), std::size_t(1));
        const UserProfile& u = users[0];
        QCOMPARE(u.email, std::optional<QString>("a@b.c"));
        QCOMPARE(u.goal, "maintain");
        QCOMPARE(u.activityLevel, "moderate");
        QCOMPARE(u.fitnessLevel, "beginner");
        QCOMPARE(u.preferredLanguage, "en");
        QCOMPARE(u.theme, "dark");
        QCOMPARE(u.accountType, "solo");
        QCOMPARE(u.subscriptionTier, "basic");
        QCOMPARE(u.onboardingComplete, false);
        QVERIFY(!u.age && !u.heightCm && !u.trainerId && !u.subscriptionExpiresAt && !u.calorieGoal);
        const std::int64_t created = u.createdAt.millisecondsSinceEpoch() / 1000;
        QVERIFY(created >= before && created <= after);
        QVERIFY(u.createdAt.isAtSameMomentAs(u.updatedAt));
        QVERIFY(!u.createdAt.isUtc());
    }

    void insertReturnsRowNumberAndStoresValuesAsGiven()
    {
        TempDatabase t;
        await(addUser(*t.db, "u1"));
        const auto date = DateTime::utc(2024, 3, 1, 7, 30, 15, 900);
        const std::int64_t rowId =
            await(t.db->insert(t.db->weightEntries(), WeightEntriesCompanion::insert("w1", "u1", 81.25, date)));
        QVERIFY(rowId > 0);
        RawDb raw(t.dbPath());
        QCOMPARE(raw.scalar("SELECT date FROM weight_entries"), QString::number(1709278215));
        QCOMPARE(raw.scalar("SELECT notes IS NULL FROM weight_entries"), "1");
        const auto entries = await(t.db->getWeightEntries("u1"));
        QCOMPARE(entries.size(), std::size_t(1));
        QCOMPARE(entries[0].date.millisecondsSinceEpoch(), std::int64_t(1709278215000));
        QCOMPARE(entries[0].notes, std::nullopt);
    }

    void exerciseInsertTakesDefaults()
    {
        TempDatabase t;
        await(
            t.db->insert(t.db->exercises(), ExercisesCompanion::insert("e1", "Squat", "legs",
                                                                       {.category = "Legs", .equipment = "barbell"})));
        const auto list = await(t.db->getAllExercises());
        QCOMPARE(list.size(), std::size_t(1));
        QCOMPARE(list[0].difficulty, "intermediate");
        QCOMPARE(list[0].isCustom, false);
        QVERIFY(!list[0].fitId && !list[0].namePl && !list[0].userId && !list[0].videoUrl);
    }

    // Refused writes never reach SQLite; on a database not yet open they do not even open it.
    void refusedWritesRunNothing_data()
    {
        QTest::addColumn<int>("which");
        QTest::newRow("user without id") << 0;
        QTest::newRow("exercise without muscle group") << 1;
        QTest::newRow("weight entry with nothing present") << 2;
    }
    void refusedWritesRunNothing()
    {
        QFETCH(int, which);
        TempDatabase t;
        auto attempt = [&] {
            switch (which) {
            case 0:
                return failureOf(t.db->insert(t.db->userProfiles(), UserProfilesCompanion{.email = "a@b.c"}));
            case 1:
                return failureOf(t.db->insert(t.db->exercises(), ExercisesCompanion{.id = "e", .name = "n"}));
            default:
                return failureOf(t.db->insert(t.db->weightEntries(), WeightEntriesCompanion{}));
            }
        };
        const auto e = attempt();
        QVERIFY(e);
        QVERIFY_THROWS_EXCEPTION(InvalidDataException, std::rethrow_exception(e));
        QVERIFY(!QFileInfo::exists(t.dbPath()));

        await(t.db->getAllUsers());
        const int before = t.statements().size();
        QVERIFY(attempt());
        QCOMPARE(t.statements().size(), before);
    }

    void queriesOrderAndFilter()
    {
        TempDatabase t;
        await(addUser(*t.db, "old", 1000));
        await(addUser(*t.db, "new", 3000));
        await(addUser(*t.db, "mid", 2000));
        const auto users = await(t.db->getAllUsers());
        QCOMPARE(users.size(), std::size_t(3));
        QCOMPARE(users[0].id, "new");
        QCOMPARE(users[2].id, "old");

        for (const char* name : {"Squat", "Bench press", "Squat", "Deadlift"})
            await(t.db->insert(
                t.db->exercises(),
                ExercisesCompanion::insert(QString::number(qHash(name) ^ t.statements().size()), name, "legs")));
        QStringList names;
        for (const auto& e : await(t.db->getAllExercises()))
            names << e.name;
        QCOMPARE(names, QStringList({"Bench press", "Deadlift", "Squat", "Squat"}));

        RawDb raw(t.dbPath());
        raw.exec("BEGIN");
        for (int i = 0; i < 1005; ++i)
            raw.exec(QStringLiteral("INSERT INTO workout_sessions (id, user_id, name, start_time) VALUES ('s%1', "
                                    "'%2', 'Session', %3)")
                         .arg(i)
                         .arg(i % 201 == 0 ? "old" : "new")
                         .arg(100000 + (i * 7919) % 1005));
        for (int i = 0; i < 3; ++i)
            raw.exec(QStringLiteral("INSERT INTO progress_photos (id, user_id, date, zrc_file_path) VALUES ('p%1', "
                                    "'mid', 0, '/p%1.zrc')")
                         .arg(i));
        raw.exec("COMMIT");

        const auto sessions = await(t.db->getWorkoutSessions("new"));
        QCOMPARE(sessions.size(), std::size_t(1000));
        for (std::size_t i = 1; i < sessions.size(); ++i)
            QVERIFY(!sessions[i].startTime.isAfter(sessions[i - 1].startTime));
        QCOMPARE(sessions[0].status, "in_progress");
        QCOMPARE(await(t.db->getWorkoutSessions("old")).size(), std::size_t(5));
        QCOMPARE(await(t.db->getPhotoCount("mid")), 3);
        QCOMPARE(await(t.db->getPhotoCount("old")), 0);

        for (
            const char* s :
            {R"(SELECT * FROM "user_profiles" ORDER BY "created_at" DESC;)",
             R"(SELECT * FROM "exercises" ORDER BY "name" ASC;)",
             R"(SELECT * FROM "workout_sessions" WHERE "user_id" = ? ORDER BY "start_time" DESC LIMIT 1000;)",
             R"(SELECT COUNT("progress_photos"."id") AS "c0" FROM "progress_photos" WHERE "progress_photos"."user_id" = ?;)"})
            QVERIFY2(t.statements().contains(s), s);
    }

    void weightEntriesGivesTheNewestHundred()
    {
        TempDatabase t;
        await(addUser(*t.db, "u1"));
        await(addUser(*t.db, "u2"));
        RawDb raw(t.dbPath());
        raw.exec("BEGIN");
        // Dates in a scrambled order, so that insertion order tells nothing.
        for (int i = 0; i < 1200; ++i)
            raw.exec(QStringLiteral("INSERT INTO weight_entries (id, user_id, weight_kg, date) VALUES ('w%1', 'u1', "
                                    "80.0, %2)")
                         .arg(i)
                         .arg(1700000000 + std::int64_t((i * 577) % 1200) * 86400));
        raw.exec("INSERT INTO weight_entries (id, user_id, weight_kg, date) VALUES ('x', 'u2', 70.0, 1800000000)");
        raw.exec("COMMIT");

        const auto entries = await(t.db->getWeightEntries("u1"));
        QCOMPARE(entries.size(), std::size_t(100));
        for (std::size_t i = 0; i < entries.size(); ++i)
            QCOMPARE(entries[i].date.millisecondsSinceEpoch() / 1000, 1700000000 + std::int64_t(1199 - i) * 86400);
        QVERIFY(t.statements().contains(
            R"(SELECT * FROM "weight_entries" WHERE "user_id" = ? ORDER BY "date" DESC LIMIT 100;)"));
    }

    void updateWritesPresentColumnsOnly()
    {
        TempDatabase t;
        await(addUser(*t.db, "u1"));
        await(addUser(*t.db, "u2"));
        QCOMPARE(await(t.db->update(t.db->userProfiles(), "u1",
                                    UserProfilesCompanion{.email = "new@b.c", .fullName = "New"})),
                 1);
        QVERIFY(t.statements().contains(R"(UPDATE "user_profiles" SET "email" = ?, "full_name" = ? WHERE "id" = ?;)"));
        QCOMPARE(await(t.db->update(t.db->userProfiles(), "nobody", UserProfilesCompanion{.email = "x"})), 0);

        const auto users = await(t.db->getAllUsers());
        for (const auto& u : users) {
            QCOMPARE(u.email,
                     u.id == "u1" ? std::optional<QString>("new@b.c") : std::optional<QString>("u2@example.com"));
            QCOMPARE(u.goal, "maintain"); // untouched
        }

        const int before = t.statements().size();
        QCOMPARE(await(t.db->update(t.db->userProfiles(), "u1", UserProfilesCompanion{})), 0);
        QCOMPARE(t.statements().size(), before);
    }

    void deleteRespectsReferences()
    {
        TempDatabase t;
        await(addUser(*t.db, "u1"));
        await(addUser(*t.db, "u2"));
        await(t.db->insert(t.db->weightEntries(), WeightEntriesCompanion::insert("w1", "u1", 80, DateTime::now())));

        const auto refused = failureOf(t.db->deleteById(t.db->userProfiles(), "u1"));
        QCOMPARE(sqliteCode(refused), kForeignKeyFailed);
        QCOMPARE(await(t.db->getAllUsers()).size(), std::size_t(2));
        QCOMPARE(await(t.db->getWeightEntries("u1")).size(), std::size_t(1));

        QCOMPARE(await(t.db->deleteById(t.db->userProfiles(), "u2")), 1);
        QVERIFY(t.statements().contains(R"(DELETE FROM "user_profiles" WHERE "id" = ?;)"));
        QCOMPARE(await(t.db->deleteById(t.db->weightEntries(), "w1")), 1);
        QCOMPARE(await(t.db->deleteById(t.db->userProfiles(), "u1")), 1);
        QCOMPARE(await(t.db->deleteById(t.db->userProfiles(), "u1")), 0);

        // A reference to a missing row is refused as well; trainer_id of a user is not checked.
        QCOMPARE(sqliteCode(failureOf(t.db->insert(
                     t.db->weightEntries(), WeightEntriesCompanion::insert("w2", "ghost", 80, DateTime::now())))),
                 kForeignKeyFailed);
        await(t.db->insert(t.db->userProfiles(), UserProfilesCompanion::insert("u3", {.trainerId = "ghost"})));
    }

    void booleansWrittenByOtherToolsRead()
    {
        TempDatabase t;
        await(t.db->getAllExercises());
        {
            RawDb raw(t.dbPath());
            raw.exec("PRAGMA ignore_check_constraints = ON");
            raw.exec("INSERT INTO exercises (id, name, muscle_group, is_custom) VALUES ('a', 'A', 'core', 2)");
            raw.exec("INSERT INTO exercises (id, name, muscle_group, is_custom) VALUES ('b', 'B', 'core', 0)");
        }
        const auto list = await(t.db->getAllExercises());
        QCOMPARE(list[0].isCustom, true);
        QCOMPARE(list[1].isCustom, false);
    }

    // A NOT NULL column holding NULL (a file written by another tool) fails the query.
    void unreadableRowFailsTheQuery()
    {
        TempDatabase t;
        {
            RawDb raw(t.dbPath());
            raw.exec(
                QStringLiteral("CREATE TABLE user_profiles (id TEXT PRIMARY KEY, email TEXT, goal TEXT, created_at "
                               "INTEGER, onboarding_complete INTEGER)"));
            raw.exec("INSERT INTO user_profiles (id, goal, created_at, onboarding_complete) VALUES ('u', NULL, 1, 0)");
            raw.exec("PRAGMA user_version = 9");
        }
        const auto e = failureOf(t.db->getAllUsers());
        QVERIFY(e);
        QVERIFY(errorOf(e).contains("goal"));
    }

    void closedDatabaseRefusesStatements()
    {
        TempDatabase t;
        await(t.db->getAllUsers());
        t.db->close();
        QVERIFY_THROWS_EXCEPTION(StateError, std::rethrow_exception(failureOf(t.db->getAllUsers())));
        QVERIFY_THROWS_EXCEPTION(StateError, std::rethrow_exception(failureOf(addUser(*t.db, "u"))));
    }

    void providerBodyIsLazyAndClosesOnDispose()
    {
        DebugConsoleCapture lines;
        std::shared_ptr<AppDatabase> db;
        {
            state::ProviderContainer container;
            db = container.read(databaseProvider);
            QVERIFY(db);
            QCOMPARE(container.read(databaseProvider), db);
        }
        QCOMPARE(lines.withPrefix("[Korvane DB] ").size(), 0);
        QVERIFY(db->connection()->isClosed());

        TempDatabase t;
        std::shared_ptr<AppDatabase> shared(std::move(t.db));
        state::ProviderContainer root({databaseProvider.overrideWithValue(shared)});
        QCOMPARE(root.read(databaseProvider), shared);
    }
};

QTEST_GUILESS_MAIN(AppDatabaseTest)
#include "app_database_test.moc"
