#pragma once

// Column declarations (the reflection that reads, writes and compares rows) of app_settings, user_gamification,
// xp_transactions, user_achievements.

#include "core/database/row_ops.h"
#include "core/database/gamification_rows.h"

namespace korvane {

using std::int64_t;
using std::optional;

// ------------------------------------------------------------------ app_settings

template <> struct TableSchema<AppSetting> {
    using R = AppSetting;
    static constexpr std::string_view sqlName = "app_settings";
    static constexpr std::string_view rowClass = "AppSetting";
    static constexpr std::string_view primaryKey = "key";
    static constexpr std::tuple columns{
        col(&R::key, "key"),
        col(&R::value, "value"),
        col(&R::updatedAt, "updated_at").defaultNow(),
    };
};

// ------------------------------------------------------------------ user_gamification

template <> struct TableSchema<UserGamificationData> {
    using R = UserGamificationData;
    static constexpr std::string_view sqlName = "user_gamification";
    static constexpr std::string_view rowClass = "UserGamificationData";
    static constexpr std::tuple columns{
        col(&R::id, "id"),
        col(&R::userId, "user_id").references("user_profiles", "id"),
        col(&R::totalXp, "total_xp").defaultsTo(0),
        col(&R::currentLevel, "current_level").defaultsTo(1),
        col(&R::currentStreak, "current_streak").defaultsTo(0),
        col(&R::longestStreak, "longest_streak").defaultsTo(0),
        col(&R::lastActivityDate, "last_activity_date"),
        col(&R::createdAt, "created_at").defaultNow(),
        col(&R::updatedAt, "updated_at").defaultNow(),
    };
};

// ------------------------------------------------------------------ xp_transactions

template <> struct TableSchema<XpTransaction> {
    using R = XpTransaction;
    static constexpr std::string_view sqlName = "xp_transactions";
    static constexpr std::string_view rowClass = "XpTransaction";
    static constexpr std::tuple columns{
        col(&R::id, "id"),
        col(&R::userId, "user_id").references("user_profiles", "id"),
        col(&R::amount, "amount"),
        col(&R::reason, "reason"),
        col(&R::referenceId, "reference_id"),
        col(&R::createdAt, "created_at").defaultNow(),
    };
};

// ------------------------------------------------------------------ user_achievements

template <> struct TableSchema<UserAchievement> {
    using R = UserAchievement;
    static constexpr std::string_view sqlName = "user_achievements";
    static constexpr std::string_view rowClass = "UserAchievement";
    static constexpr std::tuple columns{
        col(&R::id, "id"),
        col(&R::userId, "user_id").references("user_profiles", "id"),
        col(&R::achievementId, "achievement_id"),
        col(&R::unlockedAt, "unlocked_at").defaultNow(),
    };
};

} // namespace korvane
