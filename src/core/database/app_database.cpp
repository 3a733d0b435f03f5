#include "core/database/app_database.h"

#include "core/database/body_tables.h"
#include "core/database/exercise_tables.h"
#include "core/database/gamification_tables.h"
#include "core/database/nutrition_tables.h"
#include "core/database/training_plan_tables.h"
#include "core/database/user_tables.h"
#include "core/platform/debug_console.h"

#include <QCoroTimer>
#include <QStringList>
#include <chrono>

namespace korvane {

namespace {

struct IndexDefinition {
    const char* name;
    const char* statement;
};

// In creation order; the statements run exactly as written (no IF NOT EXISTS).
constexpr std::array<IndexDefinition, 13> kIndexes{{
    {"trainer_clients_trainer_idx", "CREATE INDEX trainer_clients_trainer_idx ON trainer_clients (trainer_id)"},
    {"trainer_clients_client_idx", "CREATE INDEX trainer_clients_client_idx ON trainer_clients (client_id)"},
    {"progress_photos_user_date_idx", "CREATE INDEX progress_photos_user_date_idx ON progress_photos (user_id, date)"},
    {"weight_entries_user_date_idx", "CREATE INDEX weight_entries_user_date_idx ON weight_entries (user_id, date)"},
    {"workout_sessions_user_start_idx",
     "CREATE INDEX workout_sessions_user_start_idx ON workout_sessions (user_id, start_time)"},
    {"workout_sets_session_idx", "CREATE INDEX workout_sets_session_idx ON workout_session_sets (session_id)"},
    {"personal_records_user_exercise_idx",
     "CREATE INDEX personal_records_user_exercise_idx ON personal_records (user_id, exercise_id)"},
    {"meals_user_date_idx", "CREATE INDEX meals_user_date_idx ON meals (user_id, date)"},
    {"meal_entries_meal_idx", "CREATE INDEX meal_entries_meal_idx ON meal_entries (meal_id)"},
    {"daily_nutrition_user_date_idx",
     "CREATE INDEX daily_nutrition_user_date_idx ON daily_nutrition_summary (user_id, date)"},
    {"water_entries_user_timestamp_idx",
     "CREATE INDEX water_entries_user_timestamp_idx ON water_entries (user_id, timestamp)"},
    {"xp_transactions_user_created_idx",
     "CREATE INDEX xp_transactions_user_created_idx ON xp_transactions (user_id, created_at)"},
    {"recovery_logs_user_date_idx", "CREATE INDEX recovery_logs_user_date_idx ON recovery_logs (user_id, date)"},
}};

// The indexes that the upgrade to version 5 adds where they are missing, then the defaults it
// fills into rows that older files left NULL.
constexpr std::array<const char*, 16> kUpgradeTo5{{
    "CREATE INDEX IF NOT EXISTS progress_photos_user_date_idx ON progress_photos (user_id, date)",
    "CREATE INDEX IF NOT EXISTS weight_entries_user_date_idx ON weight_entries (user_id, date)",
    "CREATE INDEX IF NOT EXISTS workout_sessions_user_start_idx ON workout_sessions (user_id, start_time)",
    "CREATE INDEX IF NOT EXISTS workout_sets_session_idx ON workout_session_sets (session_id)",
    "CREATE INDEX IF NOT EXISTS personal_records_user_exercise_idx ON personal_records (user_id, exercise_id)",
    "CREATE INDEX IF NOT EXISTS meals_user_date_idx ON meals (user_id, date)",
    "CREATE INDEX IF NOT EXISTS meal_entries_meal_idx ON meal_entries (meal_id)",
    "CREATE INDEX IF NOT EXISTS daily_nutrition_user_date_idx ON daily_nutrition_summary (user_id, date)",
    "CREATE INDEX IF NOT EXISTS water_entries_user_timestamp_idx ON water_entries (user_id, timestamp)",
    "CREATE INDEX IF NOT EXISTS xp_transactions_user_created_idx ON xp_transactions (user_id, created_at)",
    "UPDATE user_profiles SET goal = 'maintain' WHERE goal IS NULL",
    "UPDATE user_profiles SET activity_level = 'moderate' WHERE activity_level IS NULL",
    "UPDATE user_profiles SET fitness_level = 'beginner' WHERE fitness_level IS NULL",
    "UPDATE workout_templates SET description = '' WHERE description IS NULL",
    "UPDATE workout_templates SET estimated_minutes = 30 WHERE estimated_minutes IS NULL",
    "UPDATE shopping_list_items SET notes = '' WHERE notes IS NULL",
}};

const QString kDbPrefix = QStringLiteral("[Korvane DB] ");

QString sql(const char* text)
{
    return QString::fromUtf8(text);
}

// One turn of the event loop, so that results always arrive asynchronously.
QCoro::Task<> nextTurn()
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
}

void ensureAlive(const std::shared_ptr<bool>& alive)
{
    if (!*alive)
        throw StateError(QStringLiteral("The database object no longer exists"));
}

// The file's own indexes and triggers on a table (those it declared with CREATE INDEX or
// CREATE TRIGGER), in the order the file holds them. DROP TABLE takes them along.
QStringList ownIndexesAndTriggers(SqliteConnection& c, const QString& table)
{
    SqliteStatement st(c,
                       QStringLiteral("SELECT sql FROM sqlite_master WHERE tbl_name = ? AND type IN ('index', "
                                      "'trigger') AND sql IS NOT NULL ORDER BY rowid"),
                       {table});
    QStringList out;
    while (st.step())
        out << std::get<QString>(st.row().at(0));
    return out;
}

// The columns of a UNIQUE constraint written into the table's own definition (SQLite keeps it
// as an automatic index), which a rebuild with the current definition would lose; empty when
// there is none.
QString uniqueConstraintColumns(SqliteConnection& c, const QString& table)
{
    SqliteStatement list(c, QStringLiteral("SELECT name FROM pragma_index_list(?) WHERE origin = 'u'"), {table});
    if (!list.step())
        return {};
    const QString index = std::get<QString>(list.row().at(0));
    SqliteStatement info(c, QStringLiteral("SELECT name FROM pragma_index_info(?) ORDER BY seqno"), {index});
    QStringList columns;
    while (info.step())
        columns << SqlCodec<QString>::read(info.row().at(0)).value_or(QString());
    return columns.join(QStringLiteral(", "));
}

// Upgrades never rebuild a table, so a column keeps the definition the file was created with.
// Files from before version 5 declared the level columns of user_profiles NULL without default:
// a user inserted there with only an id, e-mail and name would hold NULL in them, which the row
// reader refuses, and every getAllUsers would fail from then on. When a column that the current
// definition makes NOT NULL with a default is NULL-able in the file, the table is rebuilt with
// the current definition and every row copied (a NULL there takes the default); the file's own
// indexes and triggers on it are made again afterwards. All or nothing: if any statement fails
// the table stays as it was. A file holding columns or a UNIQUE constraint that the current
// definition lacks is left alone rather than lose them.
void rebuildWithCurrentDefinition(Migrator& m, const TableBase& table)
{
    SqliteConnection& c = m.connection();
    bool outdated = false;
    for (const ColumnInfo& col : table.columns())
        if (!col.nullable && col.hasDefault && c.columnNotNull(table.sqlName(), col.sqlName) == false)
            outdated = true;
    if (!outdated)
        return;
    const std::vector<QString> stored = c.columnNames(table.sqlName());
    QStringList names, values;
    for (const QString& name : stored) {
        const ColumnInfo* col = table.column(name);
        if (!col) {
            debugPrint(kDbPrefix + QStringLiteral("Kept the old definition of %1: the file holds the column %2, which "
                                                  "the current definition lacks")
                                       .arg(table.sqlName(), name));
            return;
        }
        names << col->quotedName;
        values << (!col->nullable && col->hasDefault
                       ? QStringLiteral("COALESCE(%1, %2)").arg(col->quotedName, col->defaultSql)
                       : col->quotedName);
    }
    const QString unique = uniqueConstraintColumns(c, table.sqlName());
    if (!unique.isEmpty()) {
        debugPrint(kDbPrefix + QStringLiteral("Kept the old definition of %1: the file declares a UNIQUE constraint "
                                              "on %2, which the current definition lacks")
                                   .arg(table.sqlName(), unique));
        return;
    }
    const QStringList own = ownIndexesAndTriggers(c, table.sqlName());
    const QString rebuilt = table.sqlName() + QStringLiteral("_rebuilt");
    m.execute(QStringLiteral("SAVEPOINT rebuild_table"));
    try {
        m.execute(table.createStatementAs(rebuilt));
        m.execute(
            QStringLiteral("INSERT INTO \"%1\" (%2) SELECT %3 FROM \"%4\"")
                .arg(rebuilt, names.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")), table.sqlName()));
        m.execute(QStringLiteral("DROP TABLE \"%1\"").arg(table.sqlName()));
        m.execute(QStringLiteral("ALTER TABLE \"%1\" RENAME TO \"%2\"").arg(rebuilt, table.sqlName()));
        for (const QString& statement : own)
            m.execute(statement);
        m.execute(QStringLiteral("RELEASE rebuild_table"));
    } catch (...) {
        debugPrint(kDbPrefix + QStringLiteral("Kept the old definition of %1: rebuilding it failed: %2")
                                   .arg(table.sqlName(), errorText(std::current_exception())));
        m.execute(QStringLiteral("ROLLBACK TO rebuild_table"));
        m.execute(QStringLiteral("RELEASE rebuild_table"));
    }
}

// Old files whose rebuild failed or was skipped still declare some columns NULL that the
// current definition makes NOT NULL with a default; an insert leaving them out would store NULL
// there, which the row reader refuses. Such columns get their default written explicitly.
void addDefaultsTheFileLacks(SqliteConnection& c, const TableBase& table, ColumnMap& columns)
{
    for (const ColumnInfo& col : table.columns()) {
        if (col.nullable || !col.hasDefault || columns.contains(col.sqlName))
            continue;
        if (c.columnNotNull(table.sqlName(), col.sqlName) != false)
            continue;
        // The default is the descriptor's own SQL text, never outside input.
        SqliteStatement st(c, QStringLiteral("SELECT ") + col.defaultSql, {});
        if (st.step())
            columns.add(col.sqlName, st.row().at(0));
    }
}

} // namespace

template <class Row> Table<Row>& AppDatabase::ensureSlot(std::unique_ptr<Table<Row>>& slot)
{
    if (!slot)
        slot = std::make_unique<Table<Row>>();
    return *slot;
}
template <class Row> Table<Row>& AppDatabase::table()
{
    return ensureSlot(std::get<std::unique_ptr<Table<Row>>>(m_tables));
}

UserProfilesTable& AppDatabase::userProfiles()
{
    return table<UserProfile>();
}
TrainerClientsTable& AppDatabase::trainerClients()
{
    return table<TrainerClient>();
}
ProgressPhotosTable& AppDatabase::progressPhotos()
{
    return table<ProgressPhoto>();
}
WeightEntriesTable& AppDatabase::weightEntries()
{
    return table<WeightEntry>();
}
BodyMeasurementsTable& AppDatabase::bodyMeasurements()
{
    return table<BodyMeasurement>();
}
GoalsTable& AppDatabase::goals()
{
    return table<Goal>();
}
AppSettingsTable& AppDatabase::appSettings()
{
    return table<AppSetting>();
}
ExercisesTable& AppDatabase::exercises()
{
    return table<Exercise>();
}
WorkoutTemplatesTable& AppDatabase::workoutTemplates()
{
    return table<WorkoutTemplate>();
}
WorkoutTemplateExercisesTable& AppDatabase::workoutTemplateExercises()
{
    return table<WorkoutTemplateExercise>();
}
WorkoutSessionsTable& AppDatabase::workoutSessions()
{
    return table<WorkoutSession>();
}
WorkoutSessionSetsTable& AppDatabase::workoutSessionSets()
{
    return table<WorkoutSessionSet>();
}
PersonalRecordsTable& AppDatabase::personalRecords()
{
    return table<PersonalRecord>();
}
FoodsTable& AppDatabase::foods()
{
    return table<Food>();
}
MealsTable& AppDatabase::meals()
{
    return table<Meal>();
}
MealEntriesTable& AppDatabase::mealEntries()
{
    return table<MealEntry>();
}
DailyNutritionSummaryTable& AppDatabase::dailyNutritionSummary()
{
    return table<DailyNutritionSummaryData>();
}
WaterEntriesTable& AppDatabase::waterEntries()
{
    return table<WaterEntry>();
}
ShoppingListItemsTable& AppDatabase::shoppingListItems()
{
    return table<ShoppingListItem>();
}
UserGamificationTable& AppDatabase::userGamification()
{
    return table<UserGamificationData>();
}
XpTransactionsTable& AppDatabase::xpTransactions()
{
    return table<XpTransaction>();
}
UserAchievementsTable& AppDatabase::userAchievements()
{
    return table<UserAchievement>();
}
TrainingPlansTable& AppDatabase::trainingPlans()
{
    return table<TrainingPlan>();
}
TrainingPlanDaysTable& AppDatabase::trainingPlanDays()
{
    return table<TrainingPlanDay>();
}
TrainingPlanExercisesTable& AppDatabase::trainingPlanExercises()
{
    return table<TrainingPlanExercise>();
}
TimeCapsulesTable& AppDatabase::timeCapsules()
{
    return table<TimeCapsule>();
}
RecoveryLogsTable& AppDatabase::recoveryLogs()
{
    return table<RecoveryLog>();
}
UserSurveysTable& AppDatabase::userSurveys()
{
    return table<UserSurvey>();
}

AppDatabase::AppDatabase(std::shared_ptr<LazyConnection> connection) : m_connection(std::move(connection)) {}

AppDatabase::~AppDatabase()
{
    *m_alive = false;
}

const Index& AppDatabase::index(int i)
{
    auto& slot = m_indexes[std::size_t(i)];
    if (!slot)
        slot = std::make_unique<Index>(sql(kIndexes[std::size_t(i)].name), sql(kIndexes[std::size_t(i)].statement));
    return *slot;
}

std::vector<const SchemaEntity*> AppDatabase::allSchemaEntities()
{
    std::vector<const SchemaEntity*> entities;
    std::apply([&](auto&... slot) { (entities.push_back(&ensureSlot(slot)), ...); }, m_tables);
    for (int i = 0; i < int(kIndexes.size()); ++i)
        entities.push_back(&index(i));
    return entities;
}

const MigrationStrategy& AppDatabase::migration()
{
    if (m_migration)
        return *m_migration;
    m_migration = std::make_unique<MigrationStrategy>();
    m_migration->onCreate = [](Migrator& m) { m.createAll(); };
    m_migration->onUpgrade = [this](Migrator& m, int from, int) {
        if (from < 2) {
            m.create(foods());
            m.create(meals());
            m.create(mealEntries());
            m.create(dailyNutritionSummary());
        }
        if (from < 3) {
            m.create(waterEntries());
            m.create(shoppingListItems());
            m.create(userGamification());
            m.create(xpTransactions());
            m.create(userAchievements());
        }
        if (from < 4) {
            m.create(trainingPlans());
            m.create(trainingPlanDays());
            m.create(trainingPlanExercises());
        }
        if (from < 5) {
            for (const char* s : kUpgradeTo5)
                m.execute(sql(s));
        }
        if (from < 6)
            m.create(timeCapsules());
        if (from < 7) {
            m.create(recoveryLogs());
            m.execute(sql("CREATE INDEX IF NOT EXISTS recovery_logs_user_date_idx ON recovery_logs (user_id, date)"));
        }
        if (from < 8) {
            m.execute(sql("ALTER TABLE user_profiles ADD COLUMN account_type TEXT NOT NULL DEFAULT 'solo'"));
            m.execute(sql("ALTER TABLE user_profiles ADD COLUMN subscription_tier TEXT NOT NULL DEFAULT 'basic'"));
            m.execute(sql("ALTER TABLE user_profiles ADD COLUMN trainer_id TEXT"));
            m.execute(sql("ALTER TABLE user_profiles ADD COLUMN subscription_expires_at INTEGER"));
            m.create(trainerClients());
            m.execute(sql("CREATE INDEX IF NOT EXISTS trainer_clients_trainer_idx ON trainer_clients (trainer_id)"));
            m.execute(sql("CREATE INDEX IF NOT EXISTS trainer_clients_client_idx ON trainer_clients (client_id)"));
        }
        if (from < 9) {
            m.create(userSurveys());
            // Older files may predate the onboarding flag, which the user_profiles reader needs.
            if (!m.hasColumn(QStringLiteral("user_profiles"), QStringLiteral("onboarding_complete")))
                m.execute(sql("ALTER TABLE user_profiles ADD COLUMN onboarding_complete INTEGER NOT NULL DEFAULT 0 "
                              "CHECK (\"onboarding_complete\" IN (0, 1))"));
            rebuildWithCurrentDefinition(m, userProfiles());
        }
    };
    m_migration->beforeOpen = [](Migrator& m) { m.execute(sql("PRAGMA foreign_keys = ON")); };
    return *m_migration;
}

SqliteConnection& AppDatabase::open()
{
    return m_connection->ensureOpen(*this);
}

void AppDatabase::close()
{
    m_connection->close();
}

QCoro::Task<std::vector<UserProfile>> AppDatabase::getAllUsers()
{
    const auto alive = m_alive;
    co_await nextTurn();
    ensureAlive(alive);
    SqliteConnection& c = open();
    auto& t = userProfiles();
    co_return c.selectRows(t, selectStatement(t, {.orderBy = QStringLiteral("created_at"), .descending = true}), {});
}

QCoro::Task<std::vector<Exercise>> AppDatabase::getAllExercises()
{
    const auto alive = m_alive;
    co_await nextTurn();
    ensureAlive(alive);
    SqliteConnection& c = open();
    auto& t = exercises();
    co_return c.selectRows(t, selectStatement(t, {.orderBy = QStringLiteral("name")}), {});
}

QCoro::Task<std::vector<WorkoutSession>> AppDatabase::getWorkoutSessions(QString userId)
{
    const auto alive = m_alive;
    co_await nextTurn();
    ensureAlive(alive);
    SqliteConnection& c = open();
    auto& t = workoutSessions();
    const QString s = selectStatement(t, {.whereEquals = QStringLiteral("user_id"),
                                          .orderBy = QStringLiteral("start_time"),
                                          .descending = true,
                                          .limit = 1000});
    co_return c.selectRows(t, s, {userId});
}

QCoro::Task<std::vector<WeightEntry>> AppDatabase::getWeightEntries(QString userId)
{
    const auto alive = m_alive;
    co_await nextTurn();
    ensureAlive(alive);
    SqliteConnection& c = open();
    auto& t = weightEntries();
    const QString s = selectStatement(t, {.whereEquals = QStringLiteral("user_id"),
                                          .orderBy = QStringLiteral("date"),
                                          .descending = true,
                                          .limit = 100});
    co_return c.selectRows(t, s, {userId});
}

QCoro::Task<std::int64_t> AppDatabase::getPhotoCount(QString userId)
{
    const auto alive = m_alive;
    co_await nextTurn();
    ensureAlive(alive);
    SqliteConnection& c = open();
    SqliteStatement st(c, countStatement(progressPhotos(), QStringLiteral("id"), QStringLiteral("user_id")), {userId});
    if (!st.step())
        throw StateError(QStringLiteral("Expected exactly one result row, got none"));
    const std::int64_t count = SqlCodec<std::int64_t>::read(st.row().value(u"c0")).value_or(0);
    if (st.step())
        throw StateError(QStringLiteral("Expected exactly one result row, got more"));
    co_return count;
}

QCoro::Task<std::int64_t> AppDatabase::insertColumns(const TableBase& table, QString companion, ColumnMap columns)
{
    table.checkIntegrity(companion, columns, true);
    const auto alive = m_alive;
    co_await nextTurn();
    ensureAlive(alive);
    SqliteConnection& c = open();
    addDefaultsTheFileLacks(c, table, columns);
    co_return c.executeInsert(insertStatement(table, columns), orderedValues(table, columns));
}

QCoro::Task<int> AppDatabase::updateColumns(const TableBase& table, QString id, QString companion, ColumnMap columns)
{
    table.checkIntegrity(companion, columns, false);
    const auto alive = m_alive;
    co_await nextTurn();
    ensureAlive(alive);
    if (columns.isEmpty())
        co_return 0;
    SqliteConnection& c = open();
    auto values = orderedValues(table, columns);
    values.push_back(id);
    co_return c.executeChanges(updateStatement(table, columns), values);
}

QCoro::Task<int> AppDatabase::deleteById(const TableBase& table, QString id)
{
    const auto alive = m_alive;
    co_await nextTurn();
    ensureAlive(alive);
    SqliteConnection& c = open();
    co_return c.executeChanges(deleteStatement(table), {id});
}

} // namespace korvane
