#pragma once

#include "admin/ui/consumer/consumer_widget.h"

#include <QList>
#include <functional>

class QDialog;

namespace korvane {

class BroadcastSection;
class ConfirmDialog;
class DataTable;
class KillSwitchDialog;
class UserLookupSection;

// Platform-wide emergency operations. Every one of them stays inside the console: it asks,
// then reports in a snack bar, and sends, stores and changes nothing.
class QuickActionsScreen : public ConsumerWidget {
    Q_OBJECT
public:
    explicit QuickActionsScreen(ProviderContainer& container, QWidget* parent = nullptr);

    BroadcastSection* broadcastSection() const { return m_broadcast; }
    UserLookupSection* userLookupSection() const { return m_lookup; }
    DataTable* historyTable() const { return m_history; }

    // The administrator named in the recent-actions table.
    static const QString sampleAdmin;

protected:
    void build() override {}

private:
    QWidget* _buildAction(const QString& title, const QString& description, const QString& icon,
                          const QString& buttonLabel, std::function<void()> onPressed, bool isDanger = false);
    QWidget* _buildDangerAction(const QString& title, const QString& description, const QString& icon,
                                const QString& buttonLabel, std::function<void()> onPressed);
    ConfirmDialog* _showConfirmDialog(const QString& title, const QString& message);
    KillSwitchDialog* _showKillSwitchDialog();
    ConfirmDialog* _showUpdateDialog(bool isHard);
    QList<QWidget*> _buildHistoryRow(const QString& time, const QString& action, const QString& status);

    BroadcastSection* m_broadcast;
    UserLookupSection* m_lookup;
    DataTable* m_history;
};

// Red exactly when the status contains "Active" (case-sensitive), green otherwise.
QColor quickActionStatusColor(const QString& status);

} // namespace korvane
