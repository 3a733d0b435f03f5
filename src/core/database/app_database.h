#pragma once

#include "core/database/body_rows.h"
#include "core/database/exercise_rows.h"
#include "core/database/gamification_rows.h"
#include "core/database/lazy_connection.h"
#include "core/database/migration.h"
#include "core/database/nutrition_rows.h"
#include "core/database/row_list.h"
#include "core/database/statements.h"
#include "core/database/training_plan_rows.h"
#include "core/database/user_rows.h"

#include <QCoroTask>
#include <array>
#include <tuple>
#include <memory>
#include <vector>

namespace korvane {

// The console's one local database (schema version 9, 28 tables, 13 indexes).
//
// Queries and writes are QCoro tasks: co_await them (FutureProvider bodies, page handlers).
// Each task first gives the event loop one turn, then runs synchronously on the event loop's
// thread: it makes sure the file is open (the first statement of the run opens, creates or
// upgrades it), runs its statement and completes with the result, or with the error. Results
// thus always arrive asynchronously, and several statements issued in one frame share one
// opening. The object must outlive the tasks it hands out; a task whose database is gone
// fails with a StateError instead of touching it.
class AppDatabase final : public DatabaseSchema {
public:
    explicit AppDatabase(std::shared_ptr<LazyConnection> connection);
    ~AppDatabase() override;
    AppDatabase(const AppDatabase&) = delete;
    AppDatabase& operator=(const AppDatabase&) = delete;

    static constexpr int kSchemaVersion = 9;
    int schemaVersion() const override { return kSchemaVersion; }
    const MigrationStrategy& migration() override;
    // The 28 tables, then the 13 indexes, in creation order.
    std::vector<const SchemaEntity*> allSchemaEntities() override;
    const std::shared_ptr<LazyConnection>& connection() const { return m_connection; }

    // ---- table descriptors, each made on first use and kept (callers that read rows with them
    // include the *_tables.h of their area)
    UserProfilesTable& userProfiles();
    TrainerClientsTable& trainerClients();
    ProgressPhotosTable& progressPhotos();
    WeightEntriesTable& weightEntries();
    BodyMeasurementsTable& bodyMeasurements();
    GoalsTable& goals();
    AppSettingsTable& appSettings();
    ExercisesTable& exercises();
    WorkoutTemplatesTable& workoutTemplates();
    WorkoutTemplateExercisesTable& workoutTemplateExercises();
    WorkoutSessionsTable& workoutSessions();
    WorkoutSessionSetsTable& workoutSessionSets();
    PersonalRecordsTable& personalRecords();
    FoodsTable& foods();
    MealsTable& meals();
    MealEntriesTable& mealEntries();
    DailyNutritionSummaryTable& dailyNutritionSummary();
    WaterEntriesTable& waterEntries();
    ShoppingListItemsTable& shoppingListItems();
    UserGamificationTable& userGamification();
    XpTransactionsTable& xpTransactions();
    UserAchievementsTable& userAchievements();
    TrainingPlansTable& trainingPlans();
    TrainingPlanDaysTable& trainingPlanDays();
    TrainingPlanExercisesTable& trainingPlanExercises();
    TimeCapsulesTable& timeCapsules();
    RecoveryLogsTable& recoveryLogs();
    UserSurveysTable& userSurveys();

    // ---- index definitions, each made on first use and kept
    const Index& trainerClientsTrainerIdx() { return index(0); }
    const Index& trainerClientsClientIdx() { return index(1); }
    const Index& progressPhotosUserDateIdx() { return index(2); }
    const Index& weightEntriesUserDateIdx() { return index(3); }
    const Index& workoutSessionsUserStartIdx() { return index(4); }
    const Index& workoutSetsSessionIdx() { return index(5); }
    const Index& personalRecordsUserExerciseIdx() { return index(6); }
    const Index& mealsUserDateIdx() { return index(7); }
    const Index& mealEntriesMealIdx() { return index(8); }
    const Index& dailyNutritionUserDateIdx() { return index(9); }
    const Index& waterEntriesUserTimestampIdx() { return index(10); }
    const Index& xpTransactionsUserCreatedIdx() { return index(11); }
    const Index& recoveryLogsUserDateIdx() { return index(12); }

    // ---- queries
    // Every user, newest created_at first.
    QCoro::Task<std::vector<UserProfile>> getAllUsers();
    // Every exercise, by name.
    QCoro::Task<std::vector<Exercise>> getAllExercises();
    // The user's sessions, latest start first, at most 1000.
    QCoro::Task<std::vector<WorkoutSession>> getWorkoutSessions(QString userId);
    // The user's weight entries, latest date first, at most 100.
    QCoro::Task<std::vector<WeightEntry>> getWeightEntries(QString userId);
    // The number of the user's progress photos.
    QCoro::Task<std::int64_t> getPhotoCount(QString userId);

    // ---- reads of long tables that let the event loop turn while they run (a few milliseconds
    // of stepping at a time), with the rows and order of the statements they stand for
    // Every user, newest created_at first, as getAllUsers, packed. A long list is handed out
    // with its first rows: the rest is read and ordered on the event loop (RowList::complete),
    // and a row the reader refuses there ends it (RowList::failure).
    QCoro::Task<RowList<UserProfile>> getAllUsersInSlices();
    // The first user of getAllUsers' order; none without users.
    QCoro::Task<std::optional<UserProfile>> getNewestUser();
    // The first `limit` exercises of getAllExercises' order.
    QCoro::Task<std::vector<Exercise>> getFirstExercises(int limit);
    // SELECT COUNT(*) of a table.
    QCoro::Task<std::int64_t> countRows(const TableBase& table);
    // How many rows getWorkoutSessions returns for the user (at most 1000).
    QCoro::Task<std::int64_t> countWorkoutSessions(QString userId);

    // ---- write forms
    // Integrity check, then INSERT of the companion's present columns; SQLite's row number.
    template <DatabaseCompanion C>
    QCoro::Task<std::int64_t> insert(const Table<typename CompanionSchema<C>::Row>& table, const C& companion)
    {
        return insertColumns(table, companionName<C>(), toColumns(companion));
    }
    // Integrity check without the inserting flag, then UPDATE … WHERE "id" = ?; the rows changed.
    // A companion without present fields runs nothing and gives 0.
    template <DatabaseCompanion C>
    QCoro::Task<int> update(const Table<typename CompanionSchema<C>::Row>& table, QString id, const C& companion)
    {
        return updateColumns(table, std::move(id), companionName<C>(), toColumns(companion));
    }
    // DELETE … WHERE "id" = ?; the rows removed.
    QCoro::Task<int> deleteById(const TableBase& table, QString id);

    // Closes the file if it is open; every later statement fails.
    void close();

private:
    // Defined in the .cpp file, where the column declarations are.
    template <class Row> static Table<Row>& ensureSlot(std::unique_ptr<Table<Row>>& slot);
    template <class Row> Table<Row>& table();
    const Index& index(int i);
    QCoro::Task<std::int64_t> insertColumns(const TableBase& table, QString companion, ColumnMap columns);
    QCoro::Task<int> updateColumns(const TableBase& table, QString id, QString companion, ColumnMap columns);
    SqliteConnection& open();
    QCoro::Task<> stepInSlices(SqliteStatement& st, std::function<void(sqlite3_stmt*)> perRow);
    template <class Row>
    QCoro::Task<std::vector<Row>> firstRowsInSlices(const Table<Row>& table, QString orderBy, bool descending,
                                                    int limit);

    template <class... Rows> using TableSlots = std::tuple<std::unique_ptr<Table<Rows>>...>;
    std::shared_ptr<LazyConnection> m_connection;
    // In creation order.
    TableSlots<UserProfile, TrainerClient, ProgressPhoto, WeightEntry, BodyMeasurement, Goal, AppSetting, Exercise,
               WorkoutTemplate, WorkoutTemplateExercise, WorkoutSession, WorkoutSessionSet, PersonalRecord, Food, Meal,
               MealEntry, DailyNutritionSummaryData, WaterEntry, ShoppingListItem, UserGamificationData, XpTransaction,
               UserAchievement, TrainingPlan, TrainingPlanDay, TrainingPlanExercise, TimeCapsule, RecoveryLog,
               UserSurvey>
        m_tables;
    std::array<std::unique_ptr<Index>, 13> m_indexes;
    std::unique_ptr<MigrationStrategy> m_migration;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace korvane
