#pragma once

#include "core/state/providers.h"

#include <QString>
#include <cstdint>

namespace korvane {

// The business figures of the paid tiers (fixed sample values).
struct SubscriptionStats {
    std::int64_t totalUsers = 0;
    std::int64_t freeUsers = 0;
    std::int64_t basicUsers = 0;
    std::int64_t proUsers = 0;
    std::int64_t trainerUsers = 0;
    double monthlyRevenue = 0;
    double yearlyRevenue = 0;
    double churnRate = 0;
    double conversionRate = 0;

    bool operator==(const SubscriptionStats&) const = default;
};

inline const state::Provider<SubscriptionStats> subscriptionStatsProvider{
    "subscriptionStatsProvider",
    [](state::Ref&) { return SubscriptionStats{8432, 6521, 1245, 589, 77, 12456.78, 134567.89, 2.3, 15.7}; }};

} // namespace korvane
