#include "admin/page_registry.h"

#include "admin/features/analytics/analytics_screen.h"
#include "admin/features/audit_logs/audit_logs_screen.h"
#include "admin/features/brain_pc/brain_pc_screen.h"
#include "admin/features/brain_tasks/brain_tasks_screen.h"
#include "admin/features/dashboard/admin_dashboard_screen.h"
#include "admin/features/database/database_browser_screen.h"
#include "admin/features/devtools/dev_tools_screen.h"
#include "admin/features/engine/engine_screen.h"
#include "admin/features/feature_flags/feature_flags_screen.h"
#include "admin/features/notifications/notifications_screen.h"
#include "admin/features/quick_actions/quick_actions_screen.h"
#include "admin/features/subscriptions/subscriptions_screen.h"
#include "admin/features/users/users_screen.h"

namespace korvane {

namespace {
template <class Screen> QWidget* make(state::ProviderContainer& container, QWidget* parent)
{
    return new Screen(container, parent);
}
} // namespace

const AdminPageTable& adminPages()
{
    static const AdminPageTable pages{{
        {0, "Dashboard", "dashboard", make<AdminDashboardScreen>},
        {1, "Quick Actions", "bolt", make<QuickActionsScreen>},
        {2, "Brain PC", "dns", make<BrainPcScreen>},
        {3, "Brain Tasks", "playlist_play", make<BrainTasksScreen>},
        {4, "Users", "people", make<UsersScreen>},
        {5, "Feature Flags", "toggle_on", make<FeatureFlagsScreen>},
        {6, "Subscriptions", "credit_card", make<SubscriptionsScreen>},
        {7, "Analytics", "bar_chart", make<AnalyticsScreen>},
        {8, "Notifications", "notifications", make<NotificationsScreen>},
        {9, "Audit Logs", "security", make<AuditLogsScreen>},
        {10, "Database", "storage", make<DatabaseBrowserScreen>},
        {11, "Engine", "memory", make<EngineScreen>},
        {12, "Dev Tools", "build", make<DevToolsScreen>},
    }};
    return pages;
}

} // namespace korvane
