#pragma once

#include "admin/ui/consumer/consumer_widget.h"
#include "admin/ui/providers/admin_data_providers.h"
#include "admin/services/update_service.h"

#include <QCoroTask>
#include <QList>

class QLabel;
class QStackedWidget;

namespace korvane {

class ConfirmDialog;
class InfoRow;

namespace dashboard_screen {
class StatCard;
} // namespace dashboard_screen

// The dashboard: the statistics of systemStatsProvider as four cards and a system-information
// panel, shortcut buttons to other pages, the update check and a fixed sample of recent activity.
class AdminDashboardScreen : public ConsumerWidget {
    Q_OBJECT
public:
    // The actor of the sample activity rows.
    static constexpr const char* sampleAdminEmail = "admin@korvane.test";

    explicit AdminDashboardScreen(ProviderContainer& container, QWidget* parent = nullptr);

    // Runs the update check with its progress dialog, then shows the update, "No Updates" or
    // "Update Check Failed".
    QCoro::Task<> _checkForUpdates();
    ConfirmDialog* _showUpdateDialog(const UpdateInfo& info);
    ConfirmDialog* _showNoUpdatesDialog();
    ConfirmDialog* _showUpdateFailedDialog(const QString& cause);
    // Test seam: the update check's time-out.
    void setUpdateCheckTimeoutMs(int ms) { m_updateCheckTimeoutMs = ms; }

    // "loading", "error" or "data": what the statistics section shows.
    QString statsState() const;

protected:
    void build() override;

private:
    QWidget* _buildStatsRow();
    QWidget* _buildErrorPanel();
    QWidget* _buildSystemInfoPanel();
    QWidget* _buildQuickActions();
    QWidget* _buildQuickAction(const QString& icon, const QString& label, std::function<void()> action);
    QWidget* _buildRecentActivity();
    void _selectPage(int index);

    QStackedWidget* m_stats = nullptr;
    QWidget* m_loading = nullptr;
    QWidget* m_errorPanel = nullptr;
    QLabel* m_errorText = nullptr;
    QWidget* m_cards = nullptr;
    QList<dashboard_screen::StatCard*> m_cardList;
    QWidget* m_systemInfo = nullptr;
    QList<InfoRow*> m_infoRows;
    int m_updateCheckTimeoutMs = UpdateService::timeoutMs;
};

} // namespace korvane
