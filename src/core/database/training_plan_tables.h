#pragma once

// Column declarations (the reflection that reads, writes and compares rows) of training_plans, training_plan_days,
// training_plan_exercises.

#include "core/database/row_ops.h"
#include "core/database/training_plan_rows.h"

namespace korvane {

using std::int64_t;
using std::optional;

// ------------------------------------------------------------------ training_plans

template <> struct TableSchema<TrainingPlan> {
    using R = TrainingPlan;
    static constexpr std::string_view sqlName = "training_plans";
    static constexpr std::string_view rowClass = "TrainingPlan";
    static constexpr std::tuple columns{
        col(&R::id, "id"),
        col(&R::userId, "user_id").references("user_profiles", "id"),
        col(&R::name, "name"),
        col(&R::description, "description"),
        col(&R::planType, "plan_type").defaultsTo("custom"),
        col(&R::daysPerWeek, "days_per_week").defaultsTo(3),
        col(&R::weeksTotal, "weeks_total").defaultsTo(4),
        col(&R::currentWeek, "current_week").defaultsTo(1),
        col(&R::currentDay, "current_day").defaultsTo(1),
        col(&R::difficulty, "difficulty").defaultsTo("intermediate"),
        col(&R::goal, "goal").defaultsTo("strength"),
        col(&R::isActive, "is_active").defaultsTo(false),
        col(&R::isTemplate, "is_template").defaultsTo(false),
        col(&R::startDate, "start_date"),
        col(&R::createdAt, "created_at").defaultNow(),
        col(&R::updatedAt, "updated_at").defaultNow(),
    };
};

// ------------------------------------------------------------------ training_plan_days

template <> struct TableSchema<TrainingPlanDay> {
    using R = TrainingPlanDay;
    static constexpr std::string_view sqlName = "training_plan_days";
    static constexpr std::string_view rowClass = "TrainingPlanDay";
    static constexpr std::tuple columns{
        col(&R::id, "id"),
        col(&R::planId, "plan_id").references("training_plans", "id"),
        col(&R::dayNumber, "day_number"),
        col(&R::weekNumber, "week_number").defaultsTo(1),
        col(&R::name, "name"),
        col(&R::dayType, "day_type").defaultsTo("training"),
        col(&R::muscleGroups, "muscle_groups"),
        col(&R::estimatedMinutes, "estimated_minutes"),
        col(&R::notes, "notes"),
    };
};

// ------------------------------------------------------------------ training_plan_exercises

template <> struct TableSchema<TrainingPlanExercise> {
    using R = TrainingPlanExercise;
    static constexpr std::string_view sqlName = "training_plan_exercises";
    static constexpr std::string_view rowClass = "TrainingPlanExercise";
    static constexpr std::tuple columns{
        col(&R::id, "id"),
        col(&R::planDayId, "plan_day_id").references("training_plan_days", "id"),
        col(&R::exerciseId, "exercise_id").references("exercises", "id"),
        col(&R::orderIndex, "order_index"),
        col(&R::targetSets, "target_sets").defaultsTo(3),
        col(&R::targetRepsMin, "target_reps_min"),
        col(&R::targetRepsMax, "target_reps_max"),
        col(&R::targetDurationSeconds, "target_duration_seconds"),
        col(&R::targetWeightKg, "target_weight_kg"),
        col(&R::restSeconds, "rest_seconds").defaultsTo(90),
        col(&R::progressionRule, "progression_rule"),
        col(&R::notes, "notes"),
    };
};

} // namespace korvane
