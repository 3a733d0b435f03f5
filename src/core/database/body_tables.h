#pragma once

// Column declarations (the reflection that reads, writes and compares rows) of progress_photos, weight_entries,
// body_measurements, goals, time_capsules, recovery_logs.

#include "core/database/row_ops.h"
#include "core/database/body_rows.h"

namespace korvane {

using std::int64_t;
using std::optional;

// ------------------------------------------------------------------ progress_photos

template <> struct TableSchema<ProgressPhoto> {
    using R = ProgressPhoto;
    static constexpr std::string_view sqlName = "progress_photos";
    static constexpr std::string_view rowClass = "ProgressPhoto";
    static constexpr std::tuple columns{
        col(&R::id, "id"),
        col(&R::userId, "user_id").references("user_profiles", "id"),
        col(&R::date, "date"),
        col(&R::zrcFilePath, "zrc_file_path"),
        col(&R::angle, "angle"),
        col(&R::postureScore, "posture_score"),
        col(&R::shapeIndex, "shape_index"),
        col(&R::waistToShoulder, "waist_to_shoulder"),
        col(&R::bodyfatVisual, "bodyfat_visual"),
        col(&R::confidence, "confidence"),
        col(&R::notes, "notes"),
        col(&R::createdAt, "created_at").defaultNow(),
    };
};

// ------------------------------------------------------------------ weight_entries

template <> struct TableSchema<WeightEntry> {
    using R = WeightEntry;
    static constexpr std::string_view sqlName = "weight_entries";
    static constexpr std::string_view rowClass = "WeightEntry";
    static constexpr std::tuple columns{
        col(&R::id, "id"),
        col(&R::userId, "user_id").references("user_profiles", "id"),
        col(&R::weightKg, "weight_kg"),
        col(&R::date, "date"),
        col(&R::notes, "notes"),
        col(&R::createdAt, "created_at").defaultNow(),
    };
};

template <> struct CompanionSchema<WeightEntriesCompanion> {
    using C = WeightEntriesCompanion;
    using Row = WeightEntry;
    static constexpr std::string_view className = "WeightEntriesCompanion";
    static constexpr std::tuple fields{&C::id, &C::userId, &C::weightKg, &C::date, &C::notes, &C::createdAt};
};

// ------------------------------------------------------------------ body_measurements

template <> struct TableSchema<BodyMeasurement> {
    using R = BodyMeasurement;
    static constexpr std::string_view sqlName = "body_measurements";
    static constexpr std::string_view rowClass = "BodyMeasurement";
    static constexpr std::tuple columns{
        col(&R::id, "id"),
        col(&R::userId, "user_id").references("user_profiles", "id"),
        col(&R::date, "date"),
        col(&R::chestCm, "chest_cm"),
        col(&R::waistCm, "waist_cm"),
        col(&R::hipsCm, "hips_cm"),
        col(&R::bicepsCm, "biceps_cm"),
        col(&R::thighCm, "thigh_cm"),
        col(&R::calfCm, "calf_cm"),
        col(&R::shouldersCm, "shoulders_cm"),
        col(&R::forearmCm, "forearm_cm"),
        col(&R::neckCm, "neck_cm"),
        col(&R::notes, "notes"),
        col(&R::createdAt, "created_at").defaultNow(),
    };
};

// ------------------------------------------------------------------ goals

template <> struct TableSchema<Goal> {
    using R = Goal;
    static constexpr std::string_view sqlName = "goals";
    static constexpr std::string_view rowClass = "Goal";
    static constexpr std::tuple columns{
        col(&R::id, "id"),
        col(&R::userId, "user_id").references("user_profiles", "id"),
        col(&R::goalType, "goal_type"),
        col(&R::title, "title"),
        col(&R::description, "description"),
        col(&R::targetValue, "target_value"),
        col(&R::currentValue, "current_value"),
        col(&R::unit, "unit"),
        col(&R::startDate, "start_date"),
        col(&R::targetDate, "target_date"),
        col(&R::completedDate, "completed_date"),
        col(&R::status, "status").defaultsTo("active"),
        col(&R::createdAt, "created_at").defaultNow(),
    };
};

// ------------------------------------------------------------------ time_capsules

template <> struct TableSchema<TimeCapsule> {
    using R = TimeCapsule;
    static constexpr std::string_view sqlName = "time_capsules";
    static constexpr std::string_view rowClass = "TimeCapsule";
    static constexpr std::tuple columns{
        col(&R::id, "id"),
        col(&R::userId, "user_id").references("user_profiles", "id"),
        col(&R::message, "message"),
        col(&R::photoPath, "photo_path"),
        col(&R::goalType, "goal_type"),
        col(&R::goalTarget, "goal_target"),
        col(&R::goalExerciseId, "goal_exercise_id"),
        col(&R::goalMeasurement, "goal_measurement"),
        col(&R::unlockDate, "unlock_date"),
        col(&R::isUnlocked, "is_unlocked").defaultsTo(false),
        col(&R::unlockedAt, "unlocked_at"),
        col(&R::goalAchieved, "goal_achieved"),
        col(&R::createdAt, "created_at").defaultNow(),
    };
};

// ------------------------------------------------------------------ recovery_logs

template <> struct TableSchema<RecoveryLog> {
    using R = RecoveryLog;
    static constexpr std::string_view sqlName = "recovery_logs";
    static constexpr std::string_view rowClass = "RecoveryLog";
    static constexpr std::tuple columns{
        col(&R::id, "id"),
        col(&R::userId, "user_id").references("user_profiles", "id"),
        col(&R::date, "date"),
        col(&R::sleepQuality, "sleep_quality"),
        col(&R::sleepHours, "sleep_hours"),
        col(&R::muscleSoreness, "muscle_soreness"),
        col(&R::energyLevel, "energy_level"),
        col(&R::stressLevel, "stress_level"),
        col(&R::mood, "mood"),
        col(&R::motivation, "motivation"),
        col(&R::appetiteLevel, "appetite_level"),
        col(&R::hydrationLevel, "hydration_level"),
        col(&R::restingHeartRate, "resting_heart_rate"),
        col(&R::hrvScore, "hrv_score"),
        col(&R::recoveryScore, "recovery_score"),
        col(&R::notes, "notes"),
        col(&R::createdAt, "created_at").defaultNow(),
    };
};

} // namespace korvane
