#pragma once

// Row classes, companions and table names of exercises, workout_templates, workout_template_exercises,
// workout_sessions,

#include "core/database/table.h"

#include <cstdint>
#include <optional>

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

using PersonalRecordsTable = Table<PersonalRecord>;

} // namespace korvane
