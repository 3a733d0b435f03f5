#pragma once

#include "admin/ui/consumer/consumer_widget.h"

#include <QString>
#include <functional>

class QLabel;

namespace korvane {

class ConfirmDialog;
class ProgressSpinner;
class Win98Button;

// Wake Up, Reboot (confirmed) and Shutdown (confirmed, red). While a power action runs all three
// are inert and a spinner with the action's name says so; its outcome shows once in a 3-second
// snack bar and is then cleared.
class PowerControlButtons : public ConsumerWidget {
    Q_OBJECT
public:
    static constexpr int kSnackBarMs = 3000;

    explicit PowerControlButtons(ProviderContainer& container, QWidget* parent = nullptr);

    Win98Button* wakeUpButton() const { return m_wakeUp; }
    Win98Button* rebootButton() const { return m_reboot; }
    Win98Button* shutdownButton() const { return m_shutdown; }
    // The spinner and its text, shown only while a power action runs.
    QWidget* progress() const { return m_progress; }
    QString progressText() const;

    ConfirmDialog* _confirmAction(const QString& title, const QString& message, std::function<void()> action);

protected:
    void build() override;

private:
    void _showResult();

    Win98Button* m_wakeUp = nullptr;
    Win98Button* m_reboot = nullptr;
    Win98Button* m_shutdown = nullptr;
    QWidget* m_progress = nullptr;
    QLabel* m_progressText = nullptr;
    bool m_resultPending = false;
};

} // namespace korvane
