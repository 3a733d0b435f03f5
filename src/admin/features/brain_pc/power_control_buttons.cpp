/*
 * Drives the Brain PC power buttons from powerControlProvider. build() wires the handlers only
 * when the provider is not loading; while an action runs it clears them and shows the spinner with
 * the notifier's runningAction text. A finished action's message or error is shown by _showResult
 * on a later event-loop turn. _showResult then clears the message on the notifier, so a following
 * build schedules nothing.
 */
#include "admin/features/brain_pc/power_control_buttons.h"

#include "admin/ui/theme/confirm_dialog.h"
#include "admin/ui/theme/progress_spinner.h"
#include "admin/ui/theme/snack_bar.h"
#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/ui/theme/win98_button.h"
#include "admin/features/brain_pc/providers/brain_pc_providers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

namespace korvane {

PowerControlButtons::PowerControlButtons(ProviderContainer& container, QWidget* parent)
    : ConsumerWidget(container, parent)
{
    setObjectName(QStringLiteral("PowerControlButtons"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    // Created with no handler; each build() either sets the handlers or clears them.
    m_wakeUp = new Win98Button(QStringLiteral("Wake Up"), {}, {QStringLiteral("power_settings_new")});
    m_reboot = new Win98Button(QStringLiteral("Reboot"), {}, {QStringLiteral("refresh")});
    m_shutdown = new Win98Button(QStringLiteral("Shutdown"), {}, {QStringLiteral("power_off"), true});
    m_wakeUp->setObjectName(QStringLiteral("wakeUpButton"));
    m_reboot->setObjectName(QStringLiteral("rebootButton"));
    m_shutdown->setObjectName(QStringLiteral("shutdownButton"));
    // What runs, before the buttons: their look does not change while they are inert.
    m_progress = new QWidget(this);
    m_progress->setObjectName(QStringLiteral("powerActionProgress"));
    auto* progressRow = new QHBoxLayout(m_progress);
    progressRow->setContentsMargins(0, 0, 4, 0);
    progressRow->setSpacing(4);
    progressRow->addWidget(new ProgressSpinner(m_progress, 14, 2));
    m_progressText = new QLabel(m_progress);
    // Plain text, so the running action's name is never read as markup.
    m_progressText->setTextFormat(Qt::PlainText);
    m_progressText->setFont(Win98AdminTheme::font(11));
    progressRow->addWidget(m_progressText);
    m_progress->hide();
    row->addWidget(m_progress);
    row->addWidget(m_wakeUp);
    row->addWidget(m_reboot);
    row->addWidget(m_shutdown);
    rebuild();
}

void PowerControlButtons::build()
{
    const auto state = watch(powerControlProvider);
    // Set on every build, even while the row is hidden.
    m_progressText->setText(readNotifier(powerControlProvider)->runningAction());
    m_progress->setVisible(state.isLoading());
    if (state.isLoading()) {
        // An empty handler makes presses do nothing while the action runs.
        for (Win98Button* b : {m_wakeUp, m_reboot, m_shutdown})
            b->setOnPressed({});
        return;
    }
    m_wakeUp->setOnPressed([this] { readNotifier(powerControlProvider)->wakeUp(); });
    m_reboot->setOnPressed([this] {
        _confirmAction(QStringLiteral("Reboot Brain PC?"),
                       QStringLiteral("Brain PC will restart. This will take about 30 seconds."),
                       [c = &container()] { c->readNotifier(powerControlProvider)->reboot(); });
    });
    m_shutdown->setOnPressed([this] {
        _confirmAction(QStringLiteral("Shutdown Brain PC?"),
                       QStringLiteral("Brain PC will shut down completely. Use Wake Up to start it again."),
                       [c = &container()] { c->readNotifier(powerControlProvider)->shutdown(); });
    });

    // True only for a present, non-empty message; a null or empty one counts as no result.
    const bool hasMessage = state.hasValue() && state.value() && !state.value()->isEmpty();
    // m_resultPending stops further builds from queuing a second snack bar before the first timer
    // fires.
    if ((hasMessage || state.hasError()) && !m_resultPending) {
        // Shown after this build, once: the notifier is cleared right after.
        m_resultPending = true;
        QTimer::singleShot(0, this, [this] { _showResult(); });
    }
}

QString PowerControlButtons::progressText() const
{
    // isVisibleTo(this) tests the row's own visibility even when this widget is not on screen; a
    // hidden row gives an empty string.
    return m_progress->isVisibleTo(this) ? m_progressText->text() : QString();
}

void PowerControlButtons::_showResult()
{
    m_resultPending = false;
    // The state is read again rather than taken from build(), so a result cleared in between shows
    // nothing and is not cleared twice.
    const auto state = read(powerControlProvider);
    if (state.hasError()) {
        showSnackBar(this, state.errorText(), QColor(Win98AdminTheme::errorRed), kSnackBarMs);
    } else if (state.hasValue() && state.value() && !state.value()->isEmpty()) {
        const QString& message = *state.value();
        // A case-sensitive substring test: any message containing Failed or Error is red, and
        // every other one takes the success colour.
        const bool bad = message.contains(QLatin1String("Failed")) || message.contains(QLatin1String("Error"));
        showSnackBar(this, message, QColor(bad ? Win98AdminTheme::errorRed : Win98AdminTheme::success), kSnackBarMs);
    } else {
        return;
    }
    // Reached only after a snack bar was shown.
    readNotifier(powerControlProvider)->clearMessage();
}

ConfirmDialog* PowerControlButtons::_confirmAction(const QString& title, const QString& message,
                                                   std::function<void()> action)
{
    ConfirmDialogOptions options;
    options.title = title;
    options.message = message;
    options.confirmLabel = QStringLiteral("Confirm");
    // Both Reboot and Shutdown confirm with the destructive style.
    options.destructive = true;
    return ConfirmDialog::ask(this, options, std::move(action));
}

} // namespace korvane
