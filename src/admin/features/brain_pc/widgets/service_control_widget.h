#pragma once

#include "admin/ui/consumer/consumer_widget.h"
#include "admin/brain_pc/service_status.h"

#include <QCoroTask>
#include <QString>
#include <chrono>

class QHBoxLayout;
class QLabel;
class QProgressBar;
class QVBoxLayout;

namespace korvane {

class StatusDot;
class TintedFrame;
class Win98Button;

// The card of one Brain PC service: state dot, names and chip, its figures, the server's error,
// Start or Stop and Restart, and the result of the last action on this service. All cards share
// serviceActionProvider: while any action runs every card's buttons are inert.
class ServiceControlWidget : public ConsumerWidget {
    Q_OBJECT
public:
    ServiceControlWidget(ProviderContainer& container, ServiceStatus status, QWidget* parent = nullptr);

    const ServiceStatus& status() const { return m_status; }
    // Shows another status (the list was fetched again); the card itself stays.
    void setStatus(ServiceStatus status);

    static QColor stateColour(ServiceState state);
    static QString stateText(ServiceState state);

    // What the card shows, for tests.
    QList<Win98Button*> buttons() const;
    Win98Button* button(const QString& label) const;
    QStringList infoLines() const; // "Label: value"
    QString errorMessageShown() const;
    bool showsProgress() const;
    QString resultText() const; // empty when no result line
    QColor resultColour() const;

    QWidget* _buildInfoRow(const QString& label, const QString& value);
    QCoro::Task<> _startService();
    QCoro::Task<> _stopService();
    QCoro::Task<> _restartService();

protected:
    void build() override;

private:
    enum class Action { start, stop, restart };
    QCoro::Task<> _run(Action action);
    void applyStatus();

    ServiceStatus m_status;
    bool m_busy = false; // the shared action state is loading
    StatusDot* m_dot = nullptr;
    QLabel* m_displayName = nullptr;
    QLabel* m_name = nullptr;
    TintedFrame* m_chip = nullptr;
    QLabel* m_chipText = nullptr;
    QVBoxLayout* m_info = nullptr;
    QList<std::pair<QString, QString>> m_infoLines;
    TintedFrame* m_errorBox = nullptr;
    QLabel* m_errorText = nullptr;
    QWidget* m_buttonRow = nullptr;
    QHBoxLayout* m_buttonLayout = nullptr;
    QList<Win98Button*> m_buttons;
    QProgressBar* m_progress = nullptr;
    TintedFrame* m_resultBox = nullptr;
    QLabel* m_resultText = nullptr;
    QLabel* m_failureText = nullptr;
};

} // namespace korvane
