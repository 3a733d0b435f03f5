#pragma once

#include "admin/ui/consumer/consumer_widget.h"
#include "admin/brain_pc/service_status.h"
#include "core/state/async_value.h"

#include <QColor>
#include <QList>
#include <QString>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace korvane {

class LoadingView;
class MessageView;
class ServiceControlWidget;

// "Services Control": the Brain PC's services with Running / Stopped / Error counts and one
// card per service. The list is fetched once and kept; Refresh, Retry and the reload after an
// action fetch it again while the list (or error) on screen stays until the answer arrives.
class ServicesTab : public ConsumerWidget {
    Q_OBJECT
public:
    explicit ServicesTab(ProviderContainer& container, QWidget* parent = nullptr);

    // The age of timestamp against the clock: "45s ago", "2m ago", from an hour on its own hh:mm.
    static QString _formatTime(const DateTime& timestamp);

    enum class Body { loading, error, empty, list };
    Body body() const;
    QString errorText() const;
    // "Running: 2", "Stopped: 1", "Error: 1"
    QStringList badges() const;
    QString lastChecked() const;
    QList<ServiceControlWidget*> cards() const { return m_cards; }
    ServiceControlWidget* card(const QString& name) const;

protected:
    void build() override;

private:
    void _buildServicesList(const ServiceListResponse& response);
    QWidget* _buildError();
    QWidget* _buildStatusBadge(const QString& label, int count, const QColor& colour);
    void clearCards();

    state::AsyncValue<ServiceListResponse> m_shown;
    QStackedWidget* m_body = nullptr;
    LoadingView* m_loading = nullptr;
    MessageView* m_error = nullptr;
    MessageView* m_empty = nullptr;
    QWidget* m_list = nullptr;
    QWidget* m_summary = nullptr;
    QList<QLabel*> m_badgeLabels;
    QLabel* m_lastChecked = nullptr;
    QVBoxLayout* m_cardColumn = nullptr;
    QList<ServiceControlWidget*> m_cards;
};

} // namespace korvane
