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

#include <QLabel>
#include <QVBoxLayout>

namespace korvane {

namespace {
QWidget* placeholder(const QString& name, QWidget* parent)
{
    auto* w = new QWidget(parent);
    auto* l = new QVBoxLayout(w);
    auto* label = new QLabel(name, w);
    label->setAlignment(Qt::AlignCenter);
    l->addWidget(label);
    return w;
}
} // namespace

QWidget* createPage(int index, state::ProviderContainer& container, QWidget* parent)
{
    static const char* names[] = {
        "AdminDashboardScreen",  "QuickActionsScreen",  "BrainPcScreen",   "BrainTasksScreen",    "UsersScreen",
        "FeatureFlagsScreen",    "SubscriptionsScreen", "AnalyticsScreen", "NotificationsScreen", "AuditLogsScreen",
        "DatabaseBrowserScreen", "EngineScreen",        "DevToolsScreen"};
    switch (index) {
    case 0:
        return new AdminDashboardScreen(container, parent);
    case 4:
        return new UsersScreen(container, parent);
    case 10:
        return new DatabaseBrowserScreen(container, parent);
    case 12:
        return new DevToolsScreen(container, parent);
    case 11:
        return new EngineScreen(container, parent);
    case 2:
        return new BrainPcScreen(container, parent);
    case 3:
        return new BrainTasksScreen(container, parent);
    case 7:
        return new AnalyticsScreen(container, parent);
    case 8:
        return new NotificationsScreen(container, parent);
    case 6:
        return new SubscriptionsScreen(container, parent);
    case 1:
        return new QuickActionsScreen(container, parent);
    case 5:
        return new FeatureFlagsScreen(container, parent);
    case 9:
        return new AuditLogsScreen(container, parent);
    default:
        return placeholder(QString::fromLatin1(names[index < 0 || index > 12 ? 0 : index]), parent);
    }
}

} // namespace korvane
