#include "admin/ui/providers/admin_data_providers.h"

#include "admin/ui/providers/pending_frames.h"
#include "core/database/app_database.h"
#include "core/foundation/number_format.h"
#include "core/providers/app_providers.h"

namespace korvane {

QString SystemStats::storageFormatted() const
{
    const std::int64_t n = storageUsedBytes;
    if (n < 1024)
        return QString::number(n) + QStringLiteral(" B");
    if (n < 1048576)
        return formatFixed(double(n) / 1024.0, 1) + QStringLiteral(" KB");
    if (n < 1073741824)
        return formatFixed(double(n) / 1048576.0, 1) + QStringLiteral(" MB");
    return formatFixed(double(n) / 1073741824.0, 2) + QStringLiteral(" GB");
}

QString SystemStats::toString() const
{
    return QStringLiteral("SystemStats(totalUsers: %1, totalPhotos: %2, totalWorkouts: %3, totalExercises: %4, "
                          "storageUsedBytes: %5, engineVersion: %6, engineLoaded: %7)")
        .arg(totalUsers)
        .arg(totalPhotos)
        .arg(totalWorkouts)
        .arg(totalExercises)
        .arg(storageUsedBytes)
        .arg(engineVersion, engineLoaded ? QStringLiteral("true") : QStringLiteral("false"));
}

QString DevLog::toString() const
{
    return QStringLiteral("DevLog(timestamp: %1, level: %2, message: %3)").arg(timestamp.toString(), level, message);
}

QCoro::Task<SystemStats> computeSystemStats(state::Ref ref)
{
    // Both watched before the first await, so either change recomputes the statistics.
    const std::shared_ptr<AppDatabase> db = ref.watch(databaseProvider);
    const std::shared_ptr<NativeEngine> engine = ref.watch(engineProvider);
    co_await afterPendingFrames();

    // Counts, not rows: the figures of the full lists at the cost of a count.
    SystemStats stats;
    stats.totalUsers = co_await db->countRows(db->userProfiles());
    stats.totalExercises = co_await db->countRows(db->exercises());
    if (stats.totalUsers > 0) {
        if (const std::optional<UserProfile> newest = co_await db->getNewestUser()) {
            stats.totalPhotos = co_await db->getPhotoCount(newest->id);
            stats.totalWorkouts = co_await db->countWorkoutSessions(newest->id);
        }
    }
    // The engine was sampled when the computation started; it may have been disposed since,
    // which only clears its flag.
    stats.engineLoaded = engine->isInitialized();
    if (stats.engineLoaded) {
        try {
            stats.storageUsedBytes = engine->getStorageUsed();
        } catch (...) {
            stats.storageUsedBytes = 0;
        }
        stats.engineVersion = engine->version();
    } else {
        stats.engineVersion = QStringLiteral("Not loaded");
    }
    co_return stats;
}

QCoro::Task<RowList<UserProfile>> loadAllUsers(state::Ref ref)
{
    const std::shared_ptr<AppDatabase> db = ref.watch(databaseProvider);
    co_await afterPendingFrames();
    RowList<UserProfile> users = co_await db->getAllUsersInSlices();
    co_return users;
}

QCoro::Task<std::vector<Exercise>> loadAllExercises(state::Ref ref)
{
    const std::shared_ptr<AppDatabase> db = ref.watch(databaseProvider);
    co_await afterPendingFrames();
    std::vector<Exercise> exercises = co_await db->getFirstExercises(browsedExercises);
    co_return exercises;
}

QCoro::Task<std::vector<WeightEntry>> loadNewestUserWeightEntries(state::Ref ref)
{
    const std::shared_ptr<AppDatabase> db = ref.watch(databaseProvider);
    co_await afterPendingFrames();
    const std::optional<UserProfile> newest = co_await db->getNewestUser();
    if (!newest)
        co_return std::vector<WeightEntry>{};
    std::vector<WeightEntry> entries = co_await db->getWeightEntries(newest->id);
    co_return entries;
}

void addDevLog(state::ProviderContainer& container, const QString& level, const QString& message)
{
    auto notifier = container.readNotifier(devLogsProvider);
    const QList<DevLog>& current = notifier->state();
    QList<DevLog> next;
    next.reserve(std::min<qsizetype>(current.size() + 1, devLogCapacity));
    next.append(DevLog{DateTime::now(), level, message});
    for (qsizetype i = 0; i < current.size() && next.size() < devLogCapacity; ++i)
        next.append(current.at(i));
    notifier->setState(std::move(next));
}

} // namespace korvane
