#pragma once

#include "admin/brain_pc/service_status.h"
#include "admin/features/brain_pc/widgets/brain_list_tab.h"
#include "core/state/async_value.h"

#include <QColor>
#include <QList>
#include <QString>

class QLabel;
class QTimer;

namespace korvane {

class ServiceControlWidget;

// "Services Control": the Brain PC's services with Running / Stopped / Error counts and one
// card per service. The list is fetched once and kept; Refresh, Retry and the reload after an
// action fetch it again while the list (or error) on screen stays until the answer arrives.
// While the tab is shown, "Last checked" is brought up to date every few seconds.
class ServicesTab : public BrainListTab {
    Q_OBJECT
public:
    explicit ServicesTab(ProviderContainer& container, QWidget* parent = nullptr);

    // The age of timestamp against the clock: "45s ago", "2m ago", from an hour on its own hh:mm.
    static QString _formatTime(const DateTime& timestamp);

    // "Running: 2", "Stopped: 1", "Error: 1"
    QStringList badges() const;
    QString lastChecked() const;
    QList<ServiceControlWidget*> cards() const { return m_cards; }
    ServiceControlWidget* card(const QString& name) const;

protected:
    void build() override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void _buildServicesList(const ServiceListResponse& response);
    QWidget* _buildStatusBadge(const QString& label, int count, const QColor& colour);
    void updateAge();
    void clearCards();

    state::AsyncValue<ServiceListResponse> m_shown;
    QList<QLabel*> m_badgeLabels;
    QLabel* m_lastChecked = nullptr;
    QTimer* m_ageTimer = nullptr;
    QList<ServiceControlWidget*> m_cards;
};

} // namespace korvane
