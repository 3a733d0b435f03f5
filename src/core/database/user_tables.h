#pragma once

// Column declarations (the reflection that reads, writes and compares rows) of user_profiles, trainer_clients,
// user_surveys.

#include "core/database/row_ops.h"
#include "core/database/user_rows.h"

namespace korvane {

using std::int64_t;
using std::optional;

// ------------------------------------------------------------------ user_profiles

template <> struct TableSchema<UserProfile> {
    using R = UserProfile;
    static constexpr std::string_view sqlName = "user_profiles";
    static constexpr std::string_view rowClass = "UserProfile";
    static constexpr std::tuple columns{
        col(&R::id, "id"),
        col(&R::email, "email"),
        col(&R::fullName, "full_name"),
        col(&R::age, "age"),
        col(&R::gender, "gender"),
        col(&R::heightCm, "height_cm"),
        col(&R::weightKg, "weight_kg"),
        col(&R::goal, "goal").defaultsTo("maintain"),
        col(&R::activityLevel, "activity_level").defaultsTo("moderate"),
        col(&R::fitnessLevel, "fitness_level").defaultsTo("beginner"),
        col(&R::preferredLanguage, "preferred_language").defaultsTo("en"),
        col(&R::theme, "theme").defaultsTo("dark"),
        col(&R::calorieGoal, "calorie_goal"),
        col(&R::proteinGoalG, "protein_goal_g"),
        col(&R::carbsGoalG, "carbs_goal_g"),
        col(&R::fatGoalG, "fat_goal_g"),
        col(&R::accountType, "account_type").defaultsTo("solo"),
        col(&R::subscriptionTier, "subscription_tier").defaultsTo("basic"),
        col(&R::trainerId, "trainer_id"),
        col(&R::subscriptionExpiresAt, "subscription_expires_at"),
        col(&R::createdAt, "created_at").defaultNow(),
        col(&R::updatedAt, "updated_at").defaultNow(),
        col(&R::onboardingComplete, "onboarding_complete").defaultsTo(false),
    };
};

template <> struct CompanionSchema<UserProfilesCompanion> {
    using C = UserProfilesCompanion;
    using Row = UserProfile;
    static constexpr std::string_view className = "UserProfilesCompanion";
    static constexpr std::tuple fields{
        &C::id,
        &C::email,
        &C::fullName,
        &C::age,
        &C::gender,
        &C::heightCm,
        &C::weightKg,
        &C::goal,
        &C::activityLevel,
        &C::fitnessLevel,
        &C::preferredLanguage,
        &C::theme,
        &C::calorieGoal,
        &C::proteinGoalG,
        &C::carbsGoalG,
        &C::fatGoalG,
        &C::accountType,
        &C::subscriptionTier,
        &C::trainerId,
        &C::subscriptionExpiresAt,
        &C::createdAt,
        &C::updatedAt,
        &C::onboardingComplete,
    };
};

// ------------------------------------------------------------------ trainer_clients

template <> struct TableSchema<TrainerClient> {
    using R = TrainerClient;
    static constexpr std::string_view sqlName = "trainer_clients";
    static constexpr std::string_view rowClass = "TrainerClient";
    static constexpr std::tuple columns{
        col(&R::id, "id"),
        col(&R::trainerId, "trainer_id").references("user_profiles", "id"),
        col(&R::clientId, "client_id").references("user_profiles", "id"),
        col(&R::status, "status").defaultsTo("pending"),
        col(&R::notes, "notes"),
        col(&R::assignedAt, "assigned_at").defaultNow(),
        col(&R::endedAt, "ended_at"),
    };
};

// ------------------------------------------------------------------ user_surveys

template <> struct TableSchema<UserSurvey> {
    using R = UserSurvey;
    static constexpr std::string_view sqlName = "user_surveys";
    static constexpr std::string_view rowClass = "UserSurvey";
    static constexpr std::tuple columns{
        col(&R::id, "id"),
        col(&R::userId, "user_id").references("user_profiles", "id"),
        col(&R::takesMedications, "takes_medications").defaultsTo(false),
        col(&R::medications, "medications"),
        col(&R::diseases, "diseases"),
        col(&R::allergies, "allergies"),
        col(&R::hasDigestiveIssues, "has_digestive_issues").defaultsTo(false),
        col(&R::digestiveNotes, "digestive_notes"),
        col(&R::energyLevel, "energy_level"),
        col(&R::stressLevel, "stress_level"),
        col(&R::sleepQuality, "sleep_quality"),
        col(&R::workType, "work_type"),
        col(&R::workHoursStart, "work_hours_start"),
        col(&R::workHoursEnd, "work_hours_end"),
        col(&R::dailySteps, "daily_steps"),
        col(&R::canMoveAtWork, "can_move_at_work").defaultsTo(false),
        col(&R::canHeatMeals, "can_heat_meals").defaultsTo(true),
        col(&R::breakTimes, "break_times"),
        col(&R::eatingLocation, "eating_location"),
        col(&R::fastFoodFrequency, "fast_food_frequency"),
        col(&R::coffeeFrequency, "coffee_frequency"),
        col(&R::coffeesPerDay, "coffees_per_day"),
        col(&R::coffeeCupMl, "coffee_cup_ml"),
        col(&R::coffeeMilkMl, "coffee_milk_ml"),
        col(&R::coffeeSugarSpoons, "coffee_sugar_spoons"),
        col(&R::coffeeSweetener, "coffee_sweetener"),
        col(&R::coffeeType, "coffee_type"),
        col(&R::teaFrequency, "tea_frequency"),
        col(&R::teasPerDay, "teas_per_day"),
        col(&R::teaCupMl, "tea_cup_ml"),
        col(&R::teaType, "tea_type"),
        col(&R::teaSugarSpoons, "tea_sugar_spoons"),
        col(&R::teaSweetener, "tea_sweetener"),
        col(&R::dailyWaterLiters, "daily_water_liters"),
        col(&R::otherDrinks, "other_drinks"),
        col(&R::currentActivities, "current_activities"),
        col(&R::activeDaysPerWeek, "active_days_per_week"),
        col(&R::usesActivityTracker, "uses_activity_tracker").defaultsTo(false),
        col(&R::mainGoal, "main_goal"),
        col(&R::bodyPartsToImprove, "body_parts_to_improve"),
        col(&R::availableEquipment, "available_equipment"),
        col(&R::preferredTrainingTime, "preferred_training_time"),
        col(&R::preferredStyle, "preferred_style"),
        col(&R::dataConsent, "data_consent").defaultsTo(false),
        col(&R::completedAt, "completed_at").defaultNow(),
        col(&R::updatedAt, "updated_at").defaultNow(),
    };
};

} // namespace korvane
