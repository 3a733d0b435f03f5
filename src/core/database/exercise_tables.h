#pragma once

// exercises, workout_templates, workout_template_exercises, workout_sessions,
// workout_session_sets, personal_records.

#include "core/database/row_ops.h"

namespace korvane {

using std::int64_t;
using std::optional;

// ------------------------------------------------------------------ exercises
struct Exercise {
    QString id;
    optional<int64_t> fitId;
    QString name;
    optional<QString> namePl;
    optional<QString> nameEn;
    QString muscleGroup;
    optional<QString> category;
    optional<QString> equipment;
    QString difficulty;
    optional<QString> instructions;
    optional<QString> instructionsPl;
    optional<QString> videoUrl;
    optional<QString> animationUrl;
    bool isCustom;
    optional<QString> userId; // maker of a custom exercise; not a reference
    DateTime createdAt;
};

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
using ExercisesTable = Table<Exercise>;

struct ExercisesCompanion {
    ColumnValue<QString> id;
    ColumnValue<optional<int64_t>> fitId;
    ColumnValue<QString> name;
    ColumnValue<optional<QString>> namePl;
    ColumnValue<optional<QString>> nameEn;
    ColumnValue<QString> muscleGroup;
    ColumnValue<optional<QString>> category;
    ColumnValue<optional<QString>> equipment;
    ColumnValue<QString> difficulty;
    ColumnValue<optional<QString>> instructions;
    ColumnValue<optional<QString>> instructionsPl;
    ColumnValue<optional<QString>> videoUrl;
    ColumnValue<optional<QString>> animationUrl;
    ColumnValue<bool> isCustom;
    ColumnValue<optional<QString>> userId;
    ColumnValue<DateTime> createdAt;

    // id, name and muscleGroup are required; the rest stay absent unless given:
    //   ExercisesCompanion::insert(id, name, group, {.category = c, .equipment = e})
    static ExercisesCompanion insert(QString id, QString name, QString muscleGroup,
                                     ExercisesCompanion optionalFields = {})
    {
        optionalFields.id = std::move(id);
        optionalFields.name = std::move(name);
        optionalFields.muscleGroup = std::move(muscleGroup);
        return optionalFields;
    }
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
struct WorkoutTemplate {
    QString id;
    QString userId;
    QString name;
    QString description;
    QString workoutType;
    int64_t estimatedMinutes;
    bool isPublic;
    DateTime createdAt;
    DateTime updatedAt;
};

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
using WorkoutTemplatesTable = Table<WorkoutTemplate>;

// ------------------------------------------------------------------ workout_template_exercises
struct WorkoutTemplateExercise {
    QString id;
    QString templateId;
    QString exerciseId;
    int64_t orderIndex;
    int64_t targetSets;
    optional<int64_t> targetReps;
    optional<int64_t> targetDurationSeconds;
    int64_t restSeconds;
    optional<QString> notes;
};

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
using WorkoutTemplateExercisesTable = Table<WorkoutTemplateExercise>;

// ------------------------------------------------------------------ workout_sessions
struct WorkoutSession {
    QString id;
    QString userId;
    optional<QString> templateId;
    QString name;
    DateTime startTime;
    optional<DateTime> endTime;
    optional<int64_t> durationMinutes;
    optional<double> totalVolumeKg;
    optional<int64_t> totalSets;
    optional<QString> notes;
    QString status;
    DateTime createdAt;
};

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
using WorkoutSessionsTable = Table<WorkoutSession>;

// ------------------------------------------------------------------ workout_session_sets
struct WorkoutSessionSet {
    QString id;
    QString sessionId;
    QString exerciseId;
    int64_t setNumber;
    optional<int64_t> reps;
    optional<double> weightKg;
    optional<int64_t> durationSeconds;
    bool isWarmup;
    bool isDropset;
    bool isPersonalRecord;
    optional<QString> notes;
    DateTime completedAt;
};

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
using WorkoutSessionSetsTable = Table<WorkoutSessionSet>;

// ------------------------------------------------------------------ personal_records
struct PersonalRecord {
    QString id;
    QString userId;
    QString exerciseId;
    QString recordType;
    double value;
    optional<int64_t> reps;
    optional<QString> sessionId;
    DateTime achievedAt;
    DateTime createdAt;
};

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
using PersonalRecordsTable = Table<PersonalRecord>;

} // namespace korvane
