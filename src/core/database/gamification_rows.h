#pragma once

// Row classes, companions and table names of app_settings, user_gamification, xp_transactions, user_achievements.

#include "core/database/table.h"

#include <cstdint>
#include <optional>

namespace korvane {

using std::int64_t;
using std::optional;

// ------------------------------------------------------------------ app_settings
struct AppSetting {
    QString key;
    QString value;
    DateTime updatedAt;
};

using AppSettingsTable = Table<AppSetting>;

// ------------------------------------------------------------------ user_gamification
struct UserGamificationData {
    QString id;
    QString userId;
    int64_t totalXp;
    int64_t currentLevel;
    int64_t currentStreak;
    int64_t longestStreak;
    optional<DateTime> lastActivityDate;
    DateTime createdAt;
    DateTime updatedAt;
};

using UserGamificationTable = Table<UserGamificationData>;

// ------------------------------------------------------------------ xp_transactions
struct XpTransaction {
    QString id;
    QString userId;
    int64_t amount;
    QString reason;
    optional<QString> referenceId; // any related item; not a reference
    DateTime createdAt;
};

using XpTransactionsTable = Table<XpTransaction>;

// ------------------------------------------------------------------ user_achievements
struct UserAchievement {
    QString id;
    QString userId;
    QString achievementId; // not a reference: achievements are not stored here
    DateTime unlockedAt;
};

using UserAchievementsTable = Table<UserAchievement>;

} // namespace korvane
