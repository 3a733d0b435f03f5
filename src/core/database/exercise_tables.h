#pragma once

// Column declarations (the reflection that reads, writes and compares rows) of exercises, workout_templates,
// workout_template_exercises, workout_sessions, workout_session_sets, personal_records.

#include "core/database/row_ops.h"
#include "core/database/exercise_rows.h"

namespace korvane {

using std::int64_t;
using std::optional;

// ------------------------------------------------------------------ exercises

template <> struct TableSchema<Exercise> {
    using R = Exercise;
    static constexpr std::string_view sqlName = "exercises";
    static constexpr std::string_view rowClass = "Exercise";
    static constexpr std::tuple columns{
        col(&R::id, "id"),
        col(&R::fitId, "fit_id"),
        col(&R::name, "name"),
        col(&R::namePl, "name_pl"),
        col(&R::nameEn, "name_en"),
        col(&R::muscleGroup, "muscle_group"),
        col(&R::category, "category"),
        col(&R::equipment, "equipment"),
        col(&R::difficulty, "difficulty").defaultsTo("intermediate"),
        col(&R::instructions, "instructions"),
        col(&R::instructionsPl, "instructions_pl"),
        col(&R::videoUrl, "video_url"),
        col(&R::animationUrl, "animation_url"),
        col(&R::isCustom, "is_custom").defaultsTo(false),
        col(&R::userId, "user_id"),
        col(&R::createdAt, "created_at").defaultNow(),
    };
};

template <> struct CompanionSchema<ExercisesCompanion> {
    using C = ExercisesCompanion;
    using Row = Exercise;
    static constexpr std::string_view className = "ExercisesCompanion";
    static constexpr std::tuple fields{
        &C::id,           &C::fitId,     &C::name,       &C::namePl,       &C::nameEn,         &C::muscleGroup,
        &C::category,     &C::equipment, &C::difficulty, &C::instructions, &C::instructionsPl, &C::videoUrl,
        &C::animationUrl, &C::isCustom,  &C::userId,     &C::createdAt,
    };
};

// ------------------------------------------------------------------ workout_templates

template <> struct TableSchema<WorkoutTemplate> {
    using R = WorkoutTemplate;
    static constexpr std::string_view sqlName = "workout_templates";
    static constexpr std::string_view rowClass = "WorkoutTemplate";
    static constexpr std::tuple columns{
        col(&R::id, "id"),
        col(&R::userId, "user_id").references("user_profiles", "id"),
        col(&R::name, "name"),
        col(&R::description, "description").defaultsTo(""),
        col(&R::workoutType, "workout_type").defaultsTo("strength"),
        col(&R::estimatedMinutes, "estimated_minutes").defaultsTo(30),
        col(&R::isPublic, "is_public").defaultsTo(false),
        col(&R::createdAt, "created_at").defaultNow(),
        col(&R::updatedAt, "updated_at").defaultNow(),
    };
};

// ------------------------------------------------------------------ workout_template_exercises

template <> struct TableSchema<WorkoutTemplateExercise> {
    using R = WorkoutTemplateExercise;
    static constexpr std::string_view sqlName = "workout_template_exercises";
    static constexpr std::string_view rowClass = "WorkoutTemplateExercise";
    static constexpr std::tuple columns{
        col(&R::id, "id"),
        col(&R::templateId, "template_id").references("workout_templates", "id"),
        col(&R::exerciseId, "exercise_id").references("exercises", "id"),
        col(&R::orderIndex, "order_index"),
        col(&R::targetSets, "target_sets").defaultsTo(3),
        col(&R::targetReps, "target_reps"),
        col(&R::targetDurationSeconds, "target_duration_seconds"),
        col(&R::restSeconds, "rest_seconds").defaultsTo(90),
        col(&R::notes, "notes"),
    };
};

// ------------------------------------------------------------------ workout_sessions

template <> struct TableSchema<WorkoutSession> {
    using R = WorkoutSession;
    static constexpr std::string_view sqlName = "workout_sessions";
    static constexpr std::string_view rowClass = "WorkoutSession";
    static constexpr std::tuple columns{
        col(&R::id, "id"),
        col(&R::userId, "user_id").references("user_profiles", "id"),
        col(&R::templateId, "template_id").references("workout_templates", "id"),
        col(&R::name, "name"),
        col(&R::startTime, "start_time"),
        col(&R::endTime, "end_time"),
        col(&R::durationMinutes, "duration_minutes"),
        col(&R::totalVolumeKg, "total_volume_kg"),
        col(&R::totalSets, "total_sets"),
        col(&R::notes, "notes"),
        col(&R::status, "status").defaultsTo("in_progress"),
        col(&R::createdAt, "created_at").defaultNow(),
    };
};

// ------------------------------------------------------------------ workout_session_sets

template <> struct TableSchema<WorkoutSessionSet> {
    using R = WorkoutSessionSet;
    static constexpr std::string_view sqlName = "workout_session_sets";
    static constexpr std::string_view rowClass = "WorkoutSessionSet";
    static constexpr std::tuple columns{
        col(&R::id, "id"),
        col(&R::sessionId, "session_id").references("workout_sessions", "id"),
        col(&R::exerciseId, "exercise_id").references("exercises", "id"),
        col(&R::setNumber, "set_number"),
        col(&R::reps, "reps"),
        col(&R::weightKg, "weight_kg"),
        col(&R::durationSeconds, "duration_seconds"),
        col(&R::isWarmup, "is_warmup").defaultsTo(false),
        col(&R::isDropset, "is_dropset").defaultsTo(false),
        col(&R::isPersonalRecord, "is_personal_record").defaultsTo(false),
        col(&R::notes, "notes"),
        col(&R::completedAt, "completed_at").defaultNow(),
    };
};

// ------------------------------------------------------------------ personal_records

template <> struct TableSchema<PersonalRecord> {
    using R = PersonalRecord;
    static constexpr std::string_view sqlName = "personal_records";
    static constexpr std::string_view rowClass = "PersonalRecord";
    static constexpr std::tuple columns{
        col(&R::id, "id"),
        col(&R::userId, "user_id").references("user_profiles", "id"),
        col(&R::exerciseId, "exercise_id").references("exercises", "id"),
        col(&R::recordType, "record_type"),
        col(&R::value, "value"),
        col(&R::reps, "reps"),
        col(&R::sessionId, "session_id").references("workout_sessions", "id"),
        col(&R::achievedAt, "achieved_at"),
        col(&R::createdAt, "created_at").defaultNow(),
    };
};

} // namespace korvane
