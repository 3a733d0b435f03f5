#pragma once

// Row classes, companions and table names of user_profiles, trainer_clients, user_surveys.

#include "core/database/table.h"

#include <cstdint>
#include <optional>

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

using UserSurveysTable = Table<UserSurvey>;

} // namespace korvane
