// Opening files of every earlier version (built here from the schemas the upgrade steps imply,
// with rows in them) and of a later one; a failing step stopping the protocol.

#include "db_test_support.h"
#include "core/database/database.h"

#include "core/platform/debug_console.h"

#include <QProcess>

using namespace korvane;
using korvane::test::await;
using korvane::test::failureOf;
using korvane::test::RawDb;
using korvane::test::sqliteCode;
using korvane::test::TempDatabase;

namespace {

// SQL default that stores the current time as whole Unix seconds; the hand-written CREATE TABLE
// texts below write the placeholder NOW where this clause belongs, which keeps them short.
const char* kNow = "DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER))";

// Swaps every occurrence of NOW for the default clause, so the text handed in may hold NOW only as
// that placeholder; any other uppercase NOW would be replaced as well.
QString withNow(const char* sql)
{
    return QString::fromUtf8(sql).replace(QStringLiteral("NOW"), QString::fromUtf8(kNow));
}

// user_profiles as a file of that version created it: before version 5 the three level columns
// had no default; the version-8 columns were added at the end by ALTER TABLE.
QString userProfilesOf(int version, bool withOnboarding)
{
    // From version 5 the three level columns are NOT NULL with defaults; before it they are plain
    // NULL-able, which is what makes the upgrade fill them and rebuild the table.
    const bool v5 = version >= 5;
    // Column order is the on-disk order the later checks rely on: eighteen columns through
    // updated_at, then onboarding_complete as the nineteenth when present. The four version-8
    // columns therefore start at index 19, or at 18 without it.
    QString s = QStringLiteral("CREATE TABLE \"user_profiles\" (\"id\" TEXT NOT NULL, \"email\" TEXT NULL, "
                               "\"full_name\" TEXT NULL, \"age\" INTEGER NULL, \"gender\" TEXT NULL, \"height_cm\" "
                               "REAL NULL, \"weight_kg\" REAL NULL, ");
    s += v5 ? QStringLiteral("\"goal\" TEXT NOT NULL DEFAULT 'maintain', \"activity_level\" TEXT NOT NULL DEFAULT "
                             "'moderate', \"fitness_level\" TEXT NOT NULL DEFAULT 'beginner', ")
            : QStringLiteral("\"goal\" TEXT NULL, \"activity_level\" TEXT NULL, \"fitness_level\" TEXT NULL, ");
    // These columns and their defaults are the same in every version built here.
    s += QStringLiteral("\"preferred_language\" TEXT NOT NULL DEFAULT 'en', \"theme\" TEXT NOT NULL DEFAULT 'dark', "
                        "\"calorie_goal\" INTEGER NULL, \"protein_goal_g\" INTEGER NULL, \"carbs_goal_g\" INTEGER "
                        "NULL, \"fat_goal_g\" INTEGER NULL, \"created_at\" INTEGER NOT NULL NOW, \"updated_at\" "
                        "INTEGER NOT NULL NOW");
    // Leaving onboarding_complete out models a file that never had the column. Its CHECK keeps it
    // to 0 or 1, which the failed-rebuild tests get round with ignore_check_constraints.
    if (withOnboarding)
        s += QStringLiteral(", \"onboarding_complete\" INTEGER NOT NULL DEFAULT 0 CHECK (\"onboarding_complete\" IN "
                            "(0, 1))");
    // The key is a table constraint after the last column.
    s += QStringLiteral(", PRIMARY KEY (\"id\"));");
    // Same NOW substitution as withNow, done in place on the built text.
    return s.replace(QStringLiteral("NOW"), QString::fromUtf8(kNow));
}

// Builds a file of the given version (1 to 8) with one user, template, weight entry and, from
// version 3 on, a shopping-list item, holding NULL where older versions allowed it.
void buildOldFile(const QString& path, int version, bool withOnboarding)
{
    // Opened only to take today's CREATE statements from its tables; no query goes through it
    // here.
    AppDatabase current(_openConnection([] { return QString(); }));
    // Writes the file straight through SQLite, so none of AppDatabase's opening or upgrade runs
    // while the old file is built.
    RawDb raw(path);
    auto create = [&](const TableBase& t) { raw.exec(t.createStatement()); };
    // Schema and rows go in under one transaction. The version is set only after COMMIT, so the
    // file takes its number once everything it stands for is in place.
    raw.exec("BEGIN");
    raw.exec(userProfilesOf(version, withOnboarding));
    // Tables that exist in every version built here take today's definitions; only tables whose
    // old shape differs are written out by hand.
    create(current.progressPhotos());
    create(current.weightEntries());
    create(current.bodyMeasurements());
    create(current.goals());
    create(current.appSettings());
    create(current.exercises());
    // Before version 5, workout_templates leaves description and estimated_minutes NULL-able with
    // no default, so the template row below holds NULL in both. The upgrade's fill-in gives '' and
    // 30. The "|30" check needs both filled, since || with NULL yields NULL.
    if (version >= 5)
        create(current.workoutTemplates());
    else
        raw.exec(withNow("CREATE TABLE \"workout_templates\" (\"id\" TEXT NOT NULL, \"user_id\" TEXT NOT NULL "
                         "REFERENCES user_profiles (id), \"name\" TEXT NOT NULL, \"description\" TEXT NULL, "
                         "\"workout_type\" TEXT NOT NULL DEFAULT 'strength', \"estimated_minutes\" INTEGER NULL, "
                         "\"is_public\" INTEGER NOT NULL DEFAULT 0 CHECK (\"is_public\" IN (0, 1)), \"created_at\" "
                         "INTEGER NOT NULL NOW, \"updated_at\" INTEGER NOT NULL NOW, PRIMARY KEY (\"id\"));"));
    create(current.workoutTemplateExercises());
    create(current.workoutSessions());
    create(current.workoutSessionSets());
    create(current.personalRecords());
    // Food and nutrition tables exist from version 2 on; a version-1 file lacks them, so the
    // upgrade must create them.
    if (version >= 2) {
        create(current.foods());
        create(current.meals());
        create(current.mealEntries());
        create(current.dailyNutritionSummary());
    }
    // From version 3 come the water, shopping-list and gamification tables. Before version 5,
    // shopping_list_items lets notes be NULL with no default, and the version-5 fill-in turns that
    // NULL into ''.
    if (version >= 3) {
        create(current.waterEntries());
        if (version >= 5)
            create(current.shoppingListItems());
        else
            raw.exec(withNow(
                "CREATE TABLE \"shopping_list_items\" (\"id\" TEXT NOT NULL, \"user_id\" TEXT NOT NULL REFERENCES "
                "user_profiles (id), \"name\" TEXT NOT NULL, \"category\" TEXT NOT NULL DEFAULT 'other', \"quantity\" "
                "REAL NULL, \"unit\" TEXT NULL, \"is_bought\" INTEGER NOT NULL DEFAULT 0 CHECK (\"is_bought\" IN (0, "
                "1)), \"notes\" TEXT NULL, \"linked_meal_id\" TEXT NULL, \"created_at\" INTEGER NOT NULL NOW, "
                "\"updated_at\" INTEGER NOT NULL NOW, PRIMARY KEY (\"id\"));"));
        create(current.userGamification());
        create(current.xpTransactions());
        create(current.userAchievements());
    }
    // Training-plan tables from version 4.
    if (version >= 4) {
        create(current.trainingPlans());
        create(current.trainingPlanDays());
        create(current.trainingPlanExercises());
    }
    // The ten indexes of version 5, created here without IF NOT EXISTS. Their names must equal
    // those of today's schema entities for the name comparisons after the upgrade to hold.
    if (version >= 5)
        for (const char* idx :
             {"progress_photos_user_date_idx ON progress_photos (user_id, date)",
              "weight_entries_user_date_idx ON weight_entries (user_id, date)",
              "workout_sessions_user_start_idx ON workout_sessions (user_id, start_time)",
              "workout_sets_session_idx ON workout_session_sets (session_id)",
              "personal_records_user_exercise_idx ON personal_records (user_id, exercise_id)",
              "meals_user_date_idx ON meals (user_id, date)", "meal_entries_meal_idx ON meal_entries (meal_id)",
              "daily_nutrition_user_date_idx ON daily_nutrition_summary (user_id, date)",
              "water_entries_user_timestamp_idx ON water_entries (user_id, timestamp)",
              "xp_transactions_user_created_idx ON xp_transactions (user_id, created_at)"})
            raw.exec(QStringLiteral("CREATE INDEX ") + idx);
    // Each later version adds its own objects: time capsules at 6, recovery logs with their index
    // at 7.
    if (version >= 6)
        create(current.timeCapsules());
    if (version >= 7) {
        create(current.recoveryLogs());
        raw.exec("CREATE INDEX recovery_logs_user_date_idx ON recovery_logs (user_id, date)");
    }
    // Version 8 adds its four user_profiles columns by ALTER TABLE, so they stand after the last
    // column of the definition above. The position check in olderFilesReachTheCurrentVersion reads
    // this back.
    if (version >= 8) {
        raw.exec("ALTER TABLE user_profiles ADD COLUMN account_type TEXT NOT NULL DEFAULT 'solo'");
        raw.exec("ALTER TABLE user_profiles ADD COLUMN subscription_tier TEXT NOT NULL DEFAULT 'basic'");
        raw.exec("ALTER TABLE user_profiles ADD COLUMN trainer_id TEXT");
        raw.exec("ALTER TABLE user_profiles ADD COLUMN subscription_expires_at INTEGER");
        create(current.trainerClients());
        raw.exec("CREATE INDEX trainer_clients_trainer_idx ON trainer_clients (trainer_id)");
        raw.exec("CREATE INDEX trainer_clients_client_idx ON trainer_clients (client_id)");
    }

    // Adds one user, u1, with email, name, age and created_at 1600000000. Before version 5, goal
    // is written as NULL and the other two level columns stay NULL for want of a default; from
    // version 5 all three take their defaults.
    raw.exec(version >= 5 ? QStringLiteral("INSERT INTO user_profiles (id, email, full_name, age, created_at, "
                                           "updated_at) VALUES ('u1', 'old@b.c', 'Old', 40, 1600000000, 1600000000)")
                          : QStringLiteral("INSERT INTO user_profiles (id, email, full_name, age, goal, created_at, "
                                           "updated_at) VALUES ('u1', 'old@b.c', 'Old', 40, NULL, 1600000000, "
                                           "1600000000)"));
    // The template and the weight entry both reference u1. They are what makes deleting u1 fail
    // after the upgrade, showing that references survive a rebuilt user_profiles.
    raw.exec("INSERT INTO workout_templates (id, user_id, name) VALUES ('t1', 'u1', 'Push')");
    raw.exec("INSERT INTO weight_entries (id, user_id, weight_kg, date, created_at) VALUES ('w1', 'u1', 82.5, "
             "1600000000, 1600000000)");
    // Versions 1 and 2 have no shopping list and get no item. Versions 3 and 4 store notes as
    // NULL; from version 5 the current definition supplies notes.
    if (version >= 3 && version < 5)
        raw.exec("INSERT INTO shopping_list_items (id, user_id, name, notes) VALUES ('s1', 'u1', 'Oats', NULL)");
    else if (version >= 5)
        raw.exec("INSERT INTO shopping_list_items (id, user_id, name) VALUES ('s1', 'u1', 'Oats')");
    raw.exec("COMMIT");
    // user_version is what the opening reads to choose the upgrade steps: only the steps above
    // this number run.
    raw.exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

// Returns the names of one kind of schema object, sorted by name. sql IS NOT NULL drops the
// indexes SQLite makes itself for PRIMARY KEY and UNIQUE constraints, whose sql is NULL, so only
// declared objects are compared. type is pasted into the query and is only ever a literal here.
QStringList namesOf(RawDb& raw, const char* type)
{
    return raw.column(QStringLiteral("SELECT name FROM sqlite_master WHERE type = '%1' AND sql IS NOT NULL ORDER BY "
                                     "name")
                          .arg(QLatin1String(type)));
}

// Returns the names today's schema declares, for comparison with namesOf: entities that are a
// TableBase count for "table", every other entity for any other type.
QStringList expectedNames(const char* type)
{
    AppDatabase db(_openConnection([] { return QString(); }));
    QStringList names;
    for (const SchemaEntity* e : db.allSchemaEntities()) {
        const bool isTable = dynamic_cast<const TableBase*>(e) != nullptr;
        if (isTable == (QByteArray(type) == "table"))
            names << e->entityName();
    }
    // Sorted to line up with namesOf's ORDER BY name.
    names.sort();
    return names;
}

} // namespace

// Builds database files by hand, lets AppDatabase open them through its first call, then checks
// the version, schema, rows and the statements the connection traced.
class UpgradeTest : public QObject {
    Q_OBJECT

private slots:
    // Sixteen rows: each version from 1 to 8, with and without onboarding_complete.
    void olderFilesReachTheCurrentVersion_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("withOnboarding");
        for (int v = 1; v <= 8; ++v) {
            QTest::addRow("version %d", v) << v << true;
            QTest::addRow("version %d without onboarding_complete", v) << v << false;
        }
    }
    void olderFilesReachTheCurrentVersion()
    {
        QFETCH(int, version);
        QFETCH(bool, withOnboarding);
        // The file is built before any call through t.db, so the first call below is the one that
        // meets the old file and upgrades it.
        TempDatabase t;
        buildOldFile(t.dbPath(), version, withOnboarding);

        // This read triggers the upgrade; the same row must come back whatever the version.
        const auto users = await(t.db->getAllUsers());
        QCOMPARE(users.size(), std::size_t(1));
        const UserProfile& u = users[0];
        QCOMPARE(u.id, "u1");
        QCOMPARE(u.email, std::optional<QString>("old@b.c"));
        QCOMPARE(u.age, std::optional<std::int64_t>(40));
        // In files before version 5 the level columns are NULL and hold their defaults only after
        // the upgrade; from version 5 they held the defaults already.
        QCOMPARE(u.goal, "maintain");
        QCOMPARE(u.activityLevel, "moderate");
        QCOMPARE(u.fitnessLevel, "beginner");
        // account_type and subscription_tier come from the ALTER TABLE defaults, run by the
        // upgrade for versions below 8 and by buildOldFile for version 8.
        QCOMPARE(u.accountType, "solo");
        QCOMPARE(u.subscriptionTier, "basic");
        // onboarding_complete is 0 whether it was built with its default or added later.
        QCOMPARE(u.onboardingComplete, false);
        // created_at holds seconds: 1600000000 s reads back as 1600000000 × 1000 = 1600000000000
        // ms.
        QCOMPARE(u.createdAt.millisecondsSinceEpoch(), std::int64_t(1600000000000));
        const auto weights = await(t.db->getWeightEntries("u1"));
        QCOMPARE(weights.size(), std::size_t(1));
        QCOMPARE(weights[0].weightKg, 82.5);

        RawDb raw(t.dbPath());
        // 9 is the version every file of versions 1 to 8 must end at.
        QCOMPARE(raw.userVersion(), 9);
        // Only names are compared here; the definitions of tables built from today's statements
        // match by construction.
        QCOMPARE(namesOf(raw, "table"), expectedNames("table"));
        QCOMPARE(namesOf(raw, "index"), expectedNames("index"));
        // || gives NULL if either column is still NULL, so "|30" shows that description became ''
        // and estimated_minutes became 30.
        QCOMPARE(raw.scalar("SELECT description || '|' || estimated_minutes FROM workout_templates"), "|30");
        // Only files from version 3 have the item. Its notes end as '' either through the fill-in
        // (versions 3 and 4) or as stored (version 5 on).
        if (version >= 3)
            QCOMPARE(raw.scalar("SELECT notes FROM shopping_list_items"), "");

        const QStringList columns = raw.column("SELECT name FROM pragma_table_info('user_profiles')");
        // With onboarding_complete, 19 defined columns plus the 4 version-8 ones give 23. Without
        // it the file must still end with 23, one more than buildOldFile gives a file of version 5
        // or later.
        QCOMPARE(columns.size(), 23);
        if (version >= 5) {
            // Columns that ALTER TABLE added stand last; the reader found them by name.
            const QStringList altered{"account_type", "subscription_tier", "trainer_id", "subscription_expires_at"};
            // account_type starts the run of four altered columns: index 19 after
            // onboarding_complete, 18 when the file never had it.
            const int at = columns.indexOf("account_type");
            QCOMPARE(columns.mid(at, 4), altered);
            QCOMPARE(at, withOnboarding ? 19 : 18);
        } else {
            // Older files had the level columns NULL without default: the table was rebuilt with
            // the current definition.
            QString current = t.db->userProfiles().createStatement();
            current.replace("CREATE TABLE IF NOT EXISTS ", "CREATE TABLE ");
            current.chop(1);
            QCOMPARE(raw.scalar("SELECT sql FROM sqlite_master WHERE name = 'user_profiles'"), current);
        }

        // The upgraded file takes new rows with the defaults.
        await(t.db->insert(t.db->userProfiles(), UserProfilesCompanion::insert("u2", {.email = "new@b.c"})));
        const auto after = await(t.db->getAllUsers());
        QCOMPARE(after.size(), std::size_t(2));
        for (const auto& user : after)
            QCOMPARE(user.fitnessLevel, "beginner");
        // The weight entry still finds u1 after any rebuild.
        QCOMPARE(await(t.db->getWeightEntries("u1")).size(), std::size_t(1)); // references still hold
        // 787 is SQLite's SQLITE_CONSTRAINT_FOREIGNKEY: rows of other tables still reference u1
        // through user_profiles, and foreign keys are on after the upgrade.
        QCOMPARE(sqliteCode(failureOf(t.db->deleteById(t.db->userProfiles(), "u1"))), 787);
    }

    // The rebuild of an outdated user_profiles is all or nothing: a row the current definition
    // refuses (a boolean 5, written with the check bypassed) keeps the old table as it was.
    void failedRebuildKeepsTheOldTable()
    {
        // A version-4 file is due for the rebuild.
        TempDatabase t;
        buildOldFile(t.dbPath(), 4, true);
        {
            RawDb raw(t.dbPath());
            // ignore_check_constraints lets the UPDATE store 5 despite the CHECK (IN (0, 1)).
            // Copying that row into the current definition, with its check in force, is then
            // refused.
            raw.exec("PRAGMA ignore_check_constraints = ON");
            raw.exec("UPDATE user_profiles SET onboarding_complete = 5");
        }
        const auto users = await(t.db->getAllUsers());
        QCOMPARE(users.size(), std::size_t(1));
        // The stored 5 reads as true, since it is nonzero, which shows the row was left as it was.
        QCOMPARE(users[0].onboardingComplete, true);
        // goal is filled by the version-5 UPDATE, which is apart from the rebuild and stays even
        // though the rebuild is undone.
        QCOMPARE(users[0].goal, "maintain");
        RawDb raw(t.dbPath());
        // A refused rebuild does not undo the upgrade: the file still reaches version 9.
        QCOMPARE(raw.userVersion(), 9);
        // Still the old definition (with the columns later steps added at its end).
        QVERIFY(
            raw.scalar("SELECT sql FROM sqlite_master WHERE name = 'user_profiles'").contains("\"goal\" TEXT NULL, "));
        // The savepoint's rollback leaves no half-built user_profiles_rebuilt behind.
        QCOMPARE(raw.scalar("SELECT count(*) FROM sqlite_master WHERE name = 'user_profiles_rebuilt'"), "0");
    }

    // When the old user_profiles stays (its rebuild failed or was skipped), users added now still take the current
    // defaults in the columns the old definition leaves NULL-able, and the list keeps working.
    void oldDefinitionStillTakesNewUsers_data()
    {
        // Statements run by hand before opening, separated by "; ".
        QTest::addColumn<QString>("prepare");
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("reason"); // in the one line about the kept definition
        // A value stored past the check makes the rebuild's copy fail.
        QTest::newRow("rebuild failed") << "PRAGMA ignore_check_constraints = ON; "
                                           "UPDATE user_profiles SET onboarding_complete = 5"
                                        << 4 << "rebuilding it failed";
        // A column today's definition lacks makes the upgrade keep the old table and name that
        // column.
        QTest::newRow("rebuild skipped") << "ALTER TABLE user_profiles ADD COLUMN nickname TEXT" << 4
                                         << "the column nickname";
    }
    void oldDefinitionStillTakesNewUsers()
    {
        QFETCH(QString, prepare);
        QFETCH(int, version);
        QFETCH(QString, reason);
        TempDatabase t;
        buildOldFile(t.dbPath(), version, true);
        {
            RawDb raw(t.dbPath());
            // Splits on "; " to run each statement on its own; the strings above use that
            // separator and no other.
            for (const QString& statement : prepare.split("; "))
                raw.exec(statement);
        }
        // Created before the first call, so it catches what the opening prints; withPrefix then
        // picks out the kept-definition line.
        DebugConsoleCapture lines;
        QCOMPARE(await(t.db->getAllUsers()).size(), std::size_t(1));
        const QStringList kept = lines.withPrefix("[Korvane DB] Kept the old definition of user_profiles");
        // Exactly one such line per opening, for either reason.
        QCOMPARE(kept.size(), 1);
        QVERIFY2(kept.first().contains(reason), qPrintable(kept.first()));
        // The old, NULL-able goal definition is still in place.
        QVERIFY(RawDb(t.dbPath())
                    .scalar("SELECT sql FROM sqlite_master WHERE name = 'user_profiles'")
                    .contains("\"goal\" TEXT NULL, "));

        // Both inserts leave the level columns out, yet each must read back with the defaults the
        // old definition lacks.
        await(t.db->insert(t.db->userProfiles(), UserProfilesCompanion::insert("u2", {.email = "new@b.c"})));
        await(t.db->insert(t.db->userProfiles(), UserProfilesCompanion::insert("u3")));
        const auto users = await(t.db->getAllUsers());
        QCOMPARE(users.size(), std::size_t(3));
        for (const auto& user : users) {
            QCOMPARE(user.goal, "maintain");
            QCOMPARE(user.activityLevel, "moderate");
            QCOMPARE(user.fitnessLevel, "beginner");
        }
        RawDb raw(t.dbPath());
        // Read through SQLite directly, so the defaults are shown to be stored in the rows and not
        // supplied when reading.
        QCOMPARE(raw.column("SELECT goal || '/' || activity_level || '/' || fitness_level FROM user_profiles "
                            "WHERE id IN ('u2', 'u3') ORDER BY id"),
                 QStringList({"maintain/moderate/beginner", "maintain/moderate/beginner"}));
    }

    // A version-8 file needs only the step to 9, which creates user_surveys; no other schema
    // statement runs.
    void upgradeRunsOnlyTheStepsAboveTheVersion()
    {
        TempDatabase t;
        buildOldFile(t.dbPath(), 8, true);
        await(t.db->getAllUsers());
        const QStringList expected{
            "PRAGMA user_version;",     "BEGIN IMMEDIATE",
            "PRAGMA user_version;",     t.db->userSurveys().createStatement(),
            "PRAGMA user_version = 9;", "COMMIT",
            "PRAGMA foreign_keys = ON", R"(SELECT * FROM "user_profiles" ORDER BY "created_at" DESC;)"};
        QCOMPARE(t.statements(), expected);
    }

    // A version-2 file runs every step but the first, in order, each with its statements.
    void upgradeStepsRunInOrder()
    {
        // A version-2 file runs steps 3 to 9.
        TempDatabase t;
        buildOldFile(t.dbPath(), 2, true);
        await(t.db->getAllUsers());
        AppDatabase& db = *t.db;
        // Same opening sequence as for a version-8 file.
        QStringList expected{"PRAGMA user_version;", "BEGIN IMMEDIATE", "PRAGMA user_version;"};
        // Steps 3 and 4 create their tables from today's statements, in this order.
        for (const TableBase* table : std::initializer_list<const TableBase*>{
                 &db.waterEntries(), &db.shoppingListItems(), &db.userGamification(), &db.xpTransactions(),
                 &db.userAchievements(), &db.trainingPlans(), &db.trainingPlanDays(), &db.trainingPlanExercises()})
            expected << table->createStatement();
        // Step 5 recreates its indexes with IF NOT EXISTS and fills the NULLs older files allowed:
        // the three level columns, the template description and minutes, and the shopping notes.
        // Steps 6 to 9 follow.
        expected << "CREATE INDEX IF NOT EXISTS progress_photos_user_date_idx ON progress_photos (user_id, date)"
                 << "CREATE INDEX IF NOT EXISTS weight_entries_user_date_idx ON weight_entries (user_id, date)"
                 << "CREATE INDEX IF NOT EXISTS workout_sessions_user_start_idx ON workout_sessions (user_id, "
                    "start_time)"
                 << "CREATE INDEX IF NOT EXISTS workout_sets_session_idx ON workout_session_sets (session_id)"
                 << "CREATE INDEX IF NOT EXISTS personal_records_user_exercise_idx ON personal_records (user_id, "
                    "exercise_id)"
                 << "CREATE INDEX IF NOT EXISTS meals_user_date_idx ON meals (user_id, date)"
                 << "CREATE INDEX IF NOT EXISTS meal_entries_meal_idx ON meal_entries (meal_id)"
                 << "CREATE INDEX IF NOT EXISTS daily_nutrition_user_date_idx ON daily_nutrition_summary (user_id, "
                    "date)"
                 << "CREATE INDEX IF NOT EXISTS water_entries_user_timestamp_idx ON water_entries (user_id, "
                    "timestamp)"
                 << "CREATE INDEX IF NOT EXISTS xp_transactions_user_created_idx ON xp_transactions (user_id, "
                    "created_at)"
                 << "UPDATE user_profiles SET goal = 'maintain' WHERE goal IS NULL"
                 << "UPDATE user_profiles SET activity_level = 'moderate' WHERE activity_level IS NULL"
                 << "UPDATE user_profiles SET fitness_level = 'beginner' WHERE fitness_level IS NULL"
                 << "UPDATE workout_templates SET description = '' WHERE description IS NULL"
                 << "UPDATE workout_templates SET estimated_minutes = 30 WHERE estimated_minutes IS NULL"
                 << "UPDATE shopping_list_items SET notes = '' WHERE notes IS NULL"
                 << db.timeCapsules().createStatement() << db.recoveryLogs().createStatement()
                 << "CREATE INDEX IF NOT EXISTS recovery_logs_user_date_idx ON recovery_logs (user_id, date)"
                 << "ALTER TABLE user_profiles ADD COLUMN account_type TEXT NOT NULL DEFAULT 'solo'"
                 << "ALTER TABLE user_profiles ADD COLUMN subscription_tier TEXT NOT NULL DEFAULT 'basic'"
                 << "ALTER TABLE user_profiles ADD COLUMN trainer_id TEXT"
                 << "ALTER TABLE user_profiles ADD COLUMN subscription_expires_at INTEGER"
                 << db.trainerClients().createStatement()
                 << "CREATE INDEX IF NOT EXISTS trainer_clients_trainer_idx ON trainer_clients (trainer_id)"
                 << "CREATE INDEX IF NOT EXISTS trainer_clients_client_idx ON trainer_clients (client_id)"
                 << db.userSurveys().createStatement();
        // The pre-version-5 user_profiles is rebuilt with the current definition, after a look for
        // what the old one holds besides its columns.
        expected << "SELECT name FROM pragma_index_list(?) WHERE origin = 'u'"
                 << "-- PRAGMA index_list='user_profiles'" // the pragma's own statement, as SQLite traces it
                 << "SELECT sql FROM sqlite_master WHERE tbl_name = ? AND type IN ('index', 'trigger') AND sql IS NOT "
                    "NULL ORDER BY rowid";
        // Position of SAVEPOINT rebuild_table in the trace. The rebuild runs after every step's
        // statements, inside the same transaction, before the new version is written.
        const int rebuild = expected.size();
        expected << "SAVEPOINT rebuild_table";
        // The trace must begin with exactly this list.
        QCOMPARE(t.statements().mid(0, expected.size()), expected);
        // The three statements after the savepoint are not checked. The fourth and fifth rename
        // the new table into place and release the savepoint.
        QCOMPARE(
            t.statements().mid(rebuild + 4, 2),
            QStringList({R"(ALTER TABLE "user_profiles_rebuilt" RENAME TO "user_profiles")", "RELEASE rebuild_table"}));
        // The last statement is the getAllUsers query; the three before it close the upgrade.
        QCOMPARE(t.statements().mid(t.statements().size() - 4, 3),
                 QStringList({"PRAGMA user_version = 9;", "COMMIT", "PRAGMA foreign_keys = ON"}));
    }

    // A file of a later version, 12, opens without running any step; its schema, including a table
    // unknown here, stays as it was.
    void laterVersionIsOpenedUnchanged()
    {
        TempDatabase t;
        {
            RawDb raw(t.dbPath());
            // Used only for its CREATE statements.
            AppDatabase current(_openConnection([] { return QString(); }));
            for (const SchemaEntity* e : current.allSchemaEntities())
                raw.exec(e->createStatement());
            // A table today's schema does not know.
            raw.exec("CREATE TABLE future_things (id TEXT PRIMARY KEY)");
            raw.exec("INSERT INTO user_profiles (id) VALUES ('u1')");
            // 12 is above the current 9.
            raw.exec("PRAGMA user_version = 12");
        }
        const QString schemaBefore = RawDb(t.dbPath()).column("SELECT sql FROM sqlite_master").join('\n');

        QCOMPARE(await(t.db->getAllUsers()).size(), std::size_t(1));
        // No statement runs between the second version read and the writing of 9, so the later
        // number is replaced by 9, as the userVersion check confirms.
        QCOMPARE(t.statements().mid(0, 6),
                 QStringList({"PRAGMA user_version;", "BEGIN IMMEDIATE", "PRAGMA user_version;",
                              "PRAGMA user_version = 9;", "COMMIT", "PRAGMA foreign_keys = ON"}));
        RawDb raw(t.dbPath());
        QCOMPARE(raw.userVersion(), 9);
        // Every stored definition is unchanged.
        QCOMPARE(raw.column("SELECT sql FROM sqlite_master").join('\n'), schemaBefore);
    }

    // A version-6 file whose first version-7 column is already there (written by another
    // program): the step fails, the whole upgrade is undone, and the run remembers the failure.
    void failingStepStopsTheProtocol()
    {
        TempDatabase t;
        buildOldFile(t.dbPath(), 6, true);
        // Adds by hand a column the version-8 step also adds, so that step's ALTER TABLE fails on
        // a duplicate column.
        RawDb(t.dbPath()).exec("ALTER TABLE user_profiles ADD COLUMN account_type TEXT NOT NULL DEFAULT 'solo'");

        const auto first = failureOf(t.db->getAllUsers());
        QVERIFY(first);
        const QString text = errorText(first);
        QVERIFY2(text.contains("duplicate column name: account_type"), qPrintable(text));
        {
            RawDb raw(t.dbPath());
            // The whole upgrade was one transaction: the file keeps version 6, and none of the
            // version-7 or version-8 objects remain.
            QCOMPARE(raw.userVersion(), 6);
            QVERIFY(!namesOf(raw, "table").contains("recovery_logs")); // step 6 undone
            QVERIFY(!namesOf(raw, "index").contains("recovery_logs_user_date_idx"));
            QVERIFY(!namesOf(raw, "table").contains("trainer_clients"));
        }

        // Trace size after the failed opening.
        const int ran = t.statements().size();
        // Two more calls, of another kind, get the same error text and run no statement: the
        // opening's failure is kept and handed to each later call.
        for (int i = 0; i < 2; ++i) {
            const auto again = failureOf(t.db->getPhotoCount("u1"));
            QCOMPARE(errorText(again), text);
        }
        QCOMPARE(t.statements().size(), ran);
    }

    // Version 0 with one of the indexes already there (written by another program): create all
    // stops at that index and nothing of it stays.
    void createAllStopsAtAnExistingIndex()
    {
        TempDatabase t;
        {
            RawDb raw(t.dbPath());
            AppDatabase current(_openConnection([] { return QString(); }));
            raw.exec(current.userProfiles().createStatement());
            raw.exec(current.weightEntries().createStatement());
            // The index exists before the opening, so creating all objects of a new file runs into
            // it.
            raw.exec(current.weightEntriesUserDateIdx().createStatement());
        }
        const auto e = failureOf(t.db->getAllUsers());
        QVERIFY(errorText(e).contains("index weight_entries_user_date_idx already exists"));
        RawDb raw(t.dbPath());
        // Nothing of the failed creation stays: version 0, and only the two tables and the one
        // index written by hand.
        QCOMPARE(raw.userVersion(), 0);
        QCOMPARE(namesOf(raw, "table"), QStringList({"user_profiles", "weight_entries"}));
        QCOMPARE(namesOf(raw, "index"), QStringList({"weight_entries_user_date_idx"}));
        // A later call of another kind repeats the first error.
        QCOMPARE(errorText(failureOf(t.db->getAllExercises())), errorText(e));
    }

    // The file's own indexes and triggers on user_profiles survive the rebuild of an old table
    // (a UNIQUE index still refuses a second address); a UNIQUE constraint written into the old
    // definition keeps that definition, said in one line.
    void rebuildKeepsTheFilesOwnIndexesAndTriggers()
    {
        TempDatabase t;
        // A version-4 file, so user_profiles is rebuilt; the UNIQUE index on email and the trigger
        // are not part of today's schema.
        buildOldFile(t.dbPath(), 4, true);
        const QString index = "CREATE UNIQUE INDEX user_profiles_email_idx ON user_profiles (email)";
        const QString trigger = "CREATE TRIGGER user_profiles_touch AFTER UPDATE OF email ON user_profiles BEGIN "
                                "UPDATE user_profiles SET updated_at = 7 WHERE id = NEW.id; END";
        {
            RawDb raw(t.dbPath());
            raw.exec(index);
            raw.exec(trigger);
        }
        QCOMPARE(await(t.db->getAllUsers()).size(), std::size_t(1));
        RawDb raw(t.dbPath());
        // goal is NOT NULL, so the table was rebuilt.
        QVERIFY(raw.scalar("SELECT sql FROM sqlite_master WHERE name = 'user_profiles'")
                    .contains("\"goal\" TEXT NOT NULL"));
        // The index and trigger come back with the exact text SQLite stored for them.
        QCOMPARE(raw.scalar("SELECT sql FROM sqlite_master WHERE name = 'user_profiles_email_idx'"), index);
        QCOMPARE(raw.scalar("SELECT sql FROM sqlite_master WHERE name = 'user_profiles_touch'"), trigger);
        QCOMPARE(sqliteCode(failureOf(
                     t.db->insert(t.db->userProfiles(), UserProfilesCompanion::insert("u2", {.email = "old@b.c"})))),
                 SQLITE_CONSTRAINT_UNIQUE);
        // Changing u1's email fires the AFTER UPDATE OF email trigger.
        QCOMPARE(await(t.db->update(t.db->userProfiles(), "u1", UserProfilesCompanion{.email = "n@b.c"})), 1);
        // 7 can only come from the trigger, so it is attached to the rebuilt table.
        QCOMPARE(raw.scalar("SELECT updated_at FROM user_profiles WHERE id = 'u1'"), "7");
    }
    void uniqueConstraintKeepsTheOldDefinition()
    {
        TempDatabase t;
        buildOldFile(t.dbPath(), 4, true);
        {
            RawDb raw(t.dbPath());
            // The file's own user_profiles definition.
            const QString old = raw.scalar("SELECT sql FROM sqlite_master WHERE name = 'user_profiles'");
            QString unique = old;
            // Adds UNIQUE to the email column.
            unique.replace("\"email\" TEXT NULL", "\"email\" TEXT NULL UNIQUE");
            // The replace must have found its text for the new definition to differ.
            QVERIFY(unique != old);
            // With this on, RENAME leaves other tables' REFERENCES as written, so they point at
            // the table created next under the old name.
            raw.exec("PRAGMA legacy_alter_table = ON"); // references elsewhere keep naming user_profiles
            raw.exec("ALTER TABLE user_profiles RENAME TO user_profiles_old");
            raw.exec(unique);
            // SELECT * copies by position, which works because the new definition has the same
            // columns in the same order.
            raw.exec("INSERT INTO user_profiles SELECT * FROM user_profiles_old");
            raw.exec("DROP TABLE user_profiles_old");
        }
        DebugConsoleCapture lines;
        QCOMPARE(await(t.db->getAllUsers()).size(), std::size_t(1));
        const QStringList kept = lines.withPrefix("[Korvane DB] Kept the old definition of user_profiles");
        QCOMPARE(kept.size(), 1);
        // The logged reason names the column constraint.
        QVERIFY2(kept.first().contains("UNIQUE constraint on email"), qPrintable(kept.first()));
        QCOMPARE(sqliteCode(failureOf(
                     t.db->insert(t.db->userProfiles(), UserProfilesCompanion::insert("u2", {.email = "old@b.c"})))),
                 SQLITE_CONSTRAINT_UNIQUE);
    }

    // Another program takes the file at a chosen statement of creation or upgrade (a real second
    // process, started and told to lock from the statement observer): the opening fails, the file
    // is left as it was, and once the other program lets go the next statement completes it.
    void lockDuringTheProtocolLeavesTheFileAsItWas_data()
    {
        QTest::addColumn<int>("version"); // 0: a new file
        QTest::addColumn<QString>("stopAt");
        // The three stop points: between two ALTER TABLEs, between two index creations, and just
        // before the rebuild.
        QTest::newRow("between the ALTER TABLEs of version 8")
            << 7 << "ALTER TABLE user_profiles ADD COLUMN subscription_tier";
        QTest::newRow("between the indexes of a new file") << 0 << "CREATE INDEX trainer_clients_client_idx";
        QTest::newRow("before the rebuild of an old user_profiles") << 4 << "SAVEPOINT rebuild_table";
    }
    void lockDuringTheProtocolLeavesTheFileAsItWas()
    {
        QFETCH(int, version);
        QFETCH(QString, stopAt);
        TempDatabase t;
        // Version 0 builds nothing, so the opening creates a new file.
        if (version > 0)
            buildOldFile(t.dbPath(), version, true);
        // Schema text of an old file, ordered by name, to compare after the failure.
        const QString schemaBefore =
            version > 0 ? RawDb(t.dbPath()).column("SELECT sql FROM sqlite_master ORDER BY name").join('\n')
                        : QString();
        // Busy waits are cut to 50 ms, so the statement the peer blocks fails soon with
        // SQLITE_BUSY.
        t.db->connection()->setBusyTimeoutMs(50);
        QProcess peer;
        // The peer's stderr shows in the test output, while stdout carries its answers.
        peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Sends one command line and waits for one reply line, up to 30 s for each read. "no
        // answer" makes the QCOMPARE fail plainly instead of hanging.
        auto tell = [&peer](const QByteArray& command) {
            peer.write(command + "\n");
            while (!peer.canReadLine())
                if (!peer.waitForReadyRead(30000))
                    return QByteArray("no answer");
            return peer.readLine().trimmed();
        };
        bool locked = false;
        // The observer sees each statement's text. At the first one starting with stopAt it starts
        // the peer in lock mode and waits until it answers "read done". locked keeps later
        // statements, including those of the second opening, from starting a peer again.
        t.db->connection()->setStatementObserver([&](const QString& sql) {
            if (locked || !sql.startsWith(stopAt))
                return;
            locked = true;
            peer.start(QStringLiteral(KORVANE_DB_PEER), {"lock", t.dbPath()});
            // A failing QVERIFY here returns only from the lambda.
            QVERIFY(peer.waitForStarted());
            QCOMPARE(tell("read"), QByteArray("read done"));
        });

        // The opening runs into the peer's lock and fails.
        const auto first = failureOf(t.db->getAllUsers());
        QVERIFY(locked);
        QVERIFY(first);
        // & 0xff keeps the primary result code, so any extended busy code passes.
        QCOMPARE(sqliteCode(first) & 0xff, SQLITE_BUSY);
        // The peer lets go of the file.
        QCOMPARE(tell("release"), QByteArray("release done"));
        {
            RawDb raw(t.dbPath());
            // The protocol was rolled back: version and schema are as before, or the file is empty
            // for a new one.
            QCOMPARE(raw.userVersion(), version);
            if (version > 0)
                QCOMPARE(raw.column("SELECT sql FROM sqlite_master ORDER BY name").join('\n'), schemaBefore);
            else
                QCOMPARE(raw.scalar("SELECT count(*) FROM sqlite_master"), "0");
        }

        // This opening runs the whole protocol again and reaches 9; unlike a failing step, a busy
        // failure is not kept.
        const auto users = await(t.db->getAllUsers());
        QCOMPARE(users.size(), std::size_t(version > 0 ? 1 : 0));
        RawDb raw(t.dbPath());
        QCOMPARE(raw.userVersion(), 9);
        QCOMPARE(namesOf(raw, "table"), expectedNames("table"));
        QCOMPARE(namesOf(raw, "index"), expectedNames("index"));
        if (version > 0)
            QCOMPARE(await(t.db->getWeightEntries("u1")).size(), std::size_t(1));
        peer.write("quit\n");
        // A peer that has already ended after "quit" also passes.
        QVERIFY(peer.waitForFinished(30000) || peer.state() == QProcess::NotRunning);
    }

    // A console killed while it creates or upgrades the file (a real child process, killed by
    // SIGKILL at a chosen statement): the next opening finds the file as it was and completes it.
    void killedDuringTheProtocolTheNextOpeningCompletes_data()
    {
        QTest::addColumn<int>("version"); // 0: a new file
        QTest::addColumn<QString>("killAt");
        // Kill points: among the indexes of a new file, right before its version is written, among
        // the ALTER TABLEs, and at the DROP TABLE of the rebuild.
        QTest::newRow("new file, among the indexes") << 0 << "CREATE INDEX meals_user_date_idx";
        QTest::newRow("new file, before the version is written") << 0 << "PRAGMA user_version = 9";
        QTest::newRow("version 7, among the ALTER TABLEs") << 7 << "ALTER TABLE user_profiles ADD COLUMN trainer_id";
        QTest::newRow("version 4, during the rebuild") << 4 << "DROP TABLE \"user_profiles\"";
    }
    void killedDuringTheProtocolTheNextOpeningCompletes()
    {
        QFETCH(int, version);
        QFETCH(QString, killAt);
        TempDatabase t;
        if (version > 0)
            buildOldFile(t.dbPath(), version, true);
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        // The child opens the file under t.documents() itself and is killed on reaching killAt.
        child.start(QStringLiteral(KORVANE_DB_PEER), {"open", t.documents(), killAt});
        QVERIFY(child.waitForFinished(60000));
        // CrashExit is how QProcess reports a process ended by a signal; a normal exit would mean
        // killAt was never reached.
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QVERIFY(QFileInfo::exists(t.dbPath()));

        // The next opening completes what the child began, from whatever SQLite's rollback left.
        const auto users = await(t.db->getAllUsers());
        QCOMPARE(users.size(), std::size_t(version > 0 ? 1 : 0));
        RawDb raw(t.dbPath());
        QCOMPARE(raw.userVersion(), 9);
        QCOMPARE(namesOf(raw, "table"), expectedNames("table"));
        QCOMPARE(namesOf(raw, "index"), expectedNames("index"));
        if (version > 0) {
            // The old user's data is intact.
            QCOMPARE(users[0].email, std::optional<QString>("old@b.c"));
            QCOMPARE(await(t.db->getWeightEntries("u1")).size(), std::size_t(1));
        }
    }
};

// Gives a main with a QCoreApplication and no GUI. The .moc include supplies the meta-object code
// for the Q_OBJECT class declared in this .cpp.
QTEST_GUILESS_MAIN(UpgradeTest)
#include "upgrade_test.moc"
