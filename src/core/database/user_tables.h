#pragma once

// user_profiles, trainer_clients, user_surveys.

#include "core/database/row_ops.h"

namespace korvane {

using std::int64_t;
using std::optional;

// ------------------------------------------------------------------ user_profiles
struct UserProfile {
    QString id;
    optional<QString> email;
    optional<QString> fullName;
    optional<int64_t> age;
    optional<QString> gender;
    optional<double> heightCm;
    optional<double> weightKg;
    QString goal;
    QString activityLevel;
    QString fitnessLevel;
    QString preferredLanguage;
    QString theme;
    optional<int64_t> calorieGoal;
    optional<int64_t> proteinGoalG;
    optional<int64_t> carbsGoalG;
    optional<int64_t> fatGoalG;
    QString accountType;
    QString subscriptionTier;
    optional<QString> trainerId; // a user id, but not a declared reference
    optional<DateTime> subscriptionExpiresAt;
    DateTime createdAt;
    DateTime updatedAt;
    bool onboardingComplete;
};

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
using UserProfilesTable = Table<UserProfile>;

struct UserProfilesCompanion {
    ColumnValue<QString> id;
    ColumnValue<optional<QString>> email;
    ColumnValue<optional<QString>> fullName;
    ColumnValue<optional<int64_t>> age;
    ColumnValue<optional<QString>> gender;
    ColumnValue<optional<double>> heightCm;
    ColumnValue<optional<double>> weightKg;
    ColumnValue<QString> goal;
    ColumnValue<QString> activityLevel;
    ColumnValue<QString> fitnessLevel;
    ColumnValue<QString> preferredLanguage;
    ColumnValue<QString> theme;
    ColumnValue<optional<int64_t>> calorieGoal;
    ColumnValue<optional<int64_t>> proteinGoalG;
    ColumnValue<optional<int64_t>> carbsGoalG;
    ColumnValue<optional<int64_t>> fatGoalG;
    ColumnValue<QString> accountType;
    ColumnValue<QString> subscriptionTier;
    ColumnValue<optional<QString>> trainerId;
    ColumnValue<optional<DateTime>> subscriptionExpiresAt;
    ColumnValue<DateTime> createdAt;
    ColumnValue<DateTime> updatedAt;
    ColumnValue<bool> onboardingComplete;

    // id is required; the other fields stay absent unless given:
    //   UserProfilesCompanion::insert(id, {.email = e, .fullName = n})
    static UserProfilesCompanion insert(QString id, UserProfilesCompanion optionalFields = {})
    {
        optionalFields.id = std::move(id);
        return optionalFields;
    }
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
struct TrainerClient {
    QString id;
    QString trainerId;
    QString clientId;
    QString status;
    optional<QString> notes;
    DateTime assignedAt;
    optional<DateTime> endedAt;
};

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
using TrainerClientsTable = Table<TrainerClient>;

// ------------------------------------------------------------------ user_surveys
struct UserSurvey {
    QString id;
    QString userId;
    bool takesMedications;
    optional<QString> medications;
    optional<QString> diseases;
    optional<QString> allergies;
    bool hasDigestiveIssues;
    optional<QString> digestiveNotes;
    optional<int64_t> energyLevel;
    optional<int64_t> stressLevel;
    optional<int64_t> sleepQuality;
    optional<QString> workType;
    optional<QString> workHoursStart;
    optional<QString> workHoursEnd;
    optional<int64_t> dailySteps;
    bool canMoveAtWork;
    bool canHeatMeals;
    optional<QString> breakTimes;
    optional<QString> eatingLocation;
    optional<QString> fastFoodFrequency;
    optional<QString> coffeeFrequency;
    optional<int64_t> coffeesPerDay;
    optional<int64_t> coffeeCupMl;
    optional<int64_t> coffeeMilkMl;
    optional<int64_t> coffeeSugarSpoons;
    optional<QString> coffeeSweetener;
    optional<QString> coffeeType;
    optional<QString> teaFrequency;
    optional<int64_t> teasPerDay;
    optional<int64_t> teaCupMl;
    optional<QString> teaType;
    optional<int64_t> teaSugarSpoons;
    optional<QString> teaSweetener;
    optional<double> dailyWaterLiters;
    optional<QString> otherDrinks;
    optional<QString> currentActivities;
    optional<int64_t> activeDaysPerWeek;
    bool usesActivityTracker;
    optional<QString> mainGoal;
    optional<QString> bodyPartsToImprove;
    optional<QString> availableEquipment;
    optional<QString> preferredTrainingTime;
    optional<QString> preferredStyle;
    bool dataConsent;
    DateTime completedAt;
    DateTime updatedAt;
};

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
using UserSurveysTable = Table<UserSurvey>;

} // namespace korvane
