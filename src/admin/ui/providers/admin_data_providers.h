#pragma once

// The providers that the pages on the local database share: the dashboard statistics, the
// row lists behind the users page and the database browser, and the developer log. They read
// through databaseProvider and engineProvider and write nothing; the pages that change rows
// invalidate them afterwards:
//
//   creating or deleting a user      allUsersProvider, systemStatsProvider
//   editing a user                   allUsersProvider
//   generating a test user           allUsersProvider, systemStatsProvider
//   generating exercises             allExercisesProvider, systemStatsProvider
//   generating weight data           allWeightEntriesProvider, systemStatsProvider

#include "core/database/body_rows.h"
#include "core/database/exercise_rows.h"
#include "core/database/row_list.h"
#include "core/database/user_rows.h"
#include "core/foundation/date_time.h"
#include "core/state/providers.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <vector>

namespace korvane {

// The dashboard statistics. Photos and workouts describe the newest profile only.
struct SystemStats {
    std::int64_t totalUsers = 0;
    std::int64_t totalPhotos = 0;
    std::int64_t totalWorkouts = 0; // at most 1000: the sessions query stops there
    std::int64_t totalExercises = 0;
    std::int64_t storageUsedBytes = 0;
    QString engineVersion;
    bool engineLoaded = false;

    // "512 B", "1.5 KB", "1024.0 KB", "1.0 MB", "1.50 GB" (no step beyond GB).
    QString storageFormatted() const;
    QString toString() const;
    bool operator==(const SystemStats&) const = default;
};

// One entry of the developer log.
struct DevLog {
    DateTime timestamp; // local time
    QString level;      // "info", "warning" or "error"
    QString message;

    QString toString() const;
    bool operator==(const DevLog&) const = default;
};

inline constexpr int devLogCapacity = 100;
// The exercises allExercisesProvider holds.
inline constexpr int browsedExercises = 100;

QCoro::Task<SystemStats> computeSystemStats(state::Ref ref);
QCoro::Task<RowList<UserProfile>> loadAllUsers(state::Ref ref);
QCoro::Task<std::vector<Exercise>> loadAllExercises(state::Ref ref);
QCoro::Task<std::vector<WeightEntry>> loadNewestUserWeightEntries(state::Ref ref);

inline const state::FutureProvider<SystemStats> systemStatsProvider{"systemStatsProvider", computeSystemStats};
// Every profile, newest first. Kept packed (a million profiles fit in about 200 MB); a long list
// arrives with its first screenful and grows on the event loop until it is complete, or stops on
// a row the reader refuses (RowList::failure).
inline const state::FutureProvider<RowList<UserProfile>> allUsersProvider{"allUsersProvider", loadAllUsers};
// The exercises by name, as many as the database browser shows (its first 100).
inline const state::FutureProvider<std::vector<Exercise>> allExercisesProvider{"allExercisesProvider",
                                                                               loadAllExercises};
// The newest profile's weight entries, newest date first, at most 100; empty without profiles.
inline const state::FutureProvider<std::vector<WeightEntry>> allWeightEntriesProvider{"allWeightEntriesProvider",
                                                                                      loadNewestUserWeightEntries};
// The developer log, newest first, at most devLogCapacity entries; lives for the whole run.
inline const state::StateProvider<QList<DevLog>> devLogsProvider{"devLogsProvider",
                                                                 [](state::Ref&) { return QList<DevLog>(); }};

// Prepends an entry stamped with the current local time; the oldest beyond the capacity fall off.
void addDevLog(state::ProviderContainer& container, const QString& level, const QString& message);

} // namespace korvane
