#pragma once

// Row classes, companions and table names of training_plans, training_plan_days, training_plan_exercises.

#include "core/database/table.h"

#include <cstdint>
#include <optional>

namespace korvane {

using std::int64_t;
using std::optional;

// ------------------------------------------------------------------ training_plans
struct TrainingPlan {
    QString id;
    QString userId;
    QString name;
    optional<QString> description;
    QString planType;
    int64_t daysPerWeek;
    int64_t weeksTotal;
    int64_t currentWeek;
    int64_t currentDay;
    QString difficulty;
    QString goal;
    bool isActive;
    bool isTemplate;
    optional<DateTime> startDate;
    DateTime createdAt;
    DateTime updatedAt;
};

using TrainingPlansTable = Table<TrainingPlan>;

// ------------------------------------------------------------------ training_plan_days
struct TrainingPlanDay {
    QString id;
    QString planId;
    int64_t dayNumber;
    int64_t weekNumber;
    QString name;
    QString dayType;
    optional<QString> muscleGroups;
    optional<int64_t> estimatedMinutes;
    optional<QString> notes;
};

using TrainingPlanDaysTable = Table<TrainingPlanDay>;

// ------------------------------------------------------------------ training_plan_exercises
struct TrainingPlanExercise {
    QString id;
    QString planDayId;
    QString exerciseId;
    int64_t orderIndex;
    int64_t targetSets;
    optional<int64_t> targetRepsMin;
    optional<int64_t> targetRepsMax;
    optional<int64_t> targetDurationSeconds;
    optional<double> targetWeightKg;
    int64_t restSeconds;
    optional<QString> progressionRule;
    optional<QString> notes;
};

using TrainingPlanExercisesTable = Table<TrainingPlanExercise>;

} // namespace korvane
