#pragma once

// Row classes, companions and table names of progress_photos, weight_entries, body_measurements, goals, time_capsules,
// recovery_logs.

#include "core/database/table.h"

#include <cstdint>
#include <optional>

namespace korvane {

using std::int64_t;
using std::optional;

// ------------------------------------------------------------------ progress_photos
struct ProgressPhoto {
    QString id;
    QString userId;
    DateTime date;
    QString zrcFilePath; // the photo's encrypted record file
    optional<QString> angle;
    optional<double> postureScore;
    optional<double> shapeIndex;
    optional<double> waistToShoulder;
    optional<double> bodyfatVisual;
    optional<double> confidence;
    optional<QString> notes;
    DateTime createdAt;
};

using ProgressPhotosTable = Table<ProgressPhoto>;

// ------------------------------------------------------------------ weight_entries
struct WeightEntry {
    QString id;
    QString userId;
    double weightKg;
    DateTime date;
    optional<QString> notes;
    DateTime createdAt;
};

using WeightEntriesTable = Table<WeightEntry>;

struct WeightEntriesCompanion {
    ColumnValue<QString> id;
    ColumnValue<QString> userId;
    ColumnValue<double> weightKg;
    ColumnValue<DateTime> date;
    ColumnValue<optional<QString>> notes;
    ColumnValue<DateTime> createdAt;

    // The four NOT NULL columns without default are required; notes and createdAt stay absent
    // unless given: WeightEntriesCompanion::insert(id, userId, kg, date, {.notes = n})
    static WeightEntriesCompanion insert(QString id, QString userId, double weightKg, DateTime date,
                                         WeightEntriesCompanion optionalFields = {})
    {
        optionalFields.id = std::move(id);
        optionalFields.userId = std::move(userId);
        optionalFields.weightKg = weightKg;
        optionalFields.date = date;
        return optionalFields;
    }
};

// ------------------------------------------------------------------ body_measurements
struct BodyMeasurement {
    QString id;
    QString userId;
    DateTime date;
    optional<double> chestCm;
    optional<double> waistCm;
    optional<double> hipsCm;
    optional<double> bicepsCm;
    optional<double> thighCm;
    optional<double> calfCm;
    optional<double> shouldersCm;
    optional<double> forearmCm;
    optional<double> neckCm;
    optional<QString> notes;
    DateTime createdAt;
};

using BodyMeasurementsTable = Table<BodyMeasurement>;

// ------------------------------------------------------------------ goals
struct Goal {
    QString id;
    QString userId;
    QString goalType;
    QString title;
    optional<QString> description;
    optional<double> targetValue;
    optional<double> currentValue;
    optional<QString> unit;
    DateTime startDate;
    optional<DateTime> targetDate;
    optional<DateTime> completedDate;
    QString status;
    DateTime createdAt;
};

using GoalsTable = Table<Goal>;

// ------------------------------------------------------------------ time_capsules
struct TimeCapsule {
    QString id;
    QString userId;
    QString message;
    optional<QString> photoPath;
    optional<QString> goalType;
    optional<double> goalTarget;
    optional<QString> goalExerciseId; // an exercises id; not a reference
    optional<QString> goalMeasurement;
    DateTime unlockDate;
    bool isUnlocked;
    optional<DateTime> unlockedAt;
    optional<bool> goalAchieved;
    DateTime createdAt;
};

using TimeCapsulesTable = Table<TimeCapsule>;

// ------------------------------------------------------------------ recovery_logs
struct RecoveryLog {
    QString id;
    QString userId;
    DateTime date;
    optional<int64_t> sleepQuality;
    optional<double> sleepHours;
    optional<int64_t> muscleSoreness;
    optional<int64_t> energyLevel;
    optional<int64_t> stressLevel;
    optional<int64_t> mood;
    optional<int64_t> motivation;
    optional<int64_t> appetiteLevel;
    optional<int64_t> hydrationLevel;
    optional<double> restingHeartRate;
    optional<double> hrvScore;
    optional<double> recoveryScore;
    optional<QString> notes;
    DateTime createdAt;
};

using RecoveryLogsTable = Table<RecoveryLog>;

} // namespace korvane
