#include "admin/features/brain_pc/widgets/service_control_widget.h"
#include "admin/ui/theme/theme_colours.h"

#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/ui/theme/win98_button.h"
#include "admin/ui/theme/win98_panel.h"
#include "admin/ui/widgets/page_widgets.h"
#include "admin/features/brain_pc/providers/brain_pc_providers.h"
#include "admin/features/brain_pc/widgets/brain_pc_parts.h"
#include "core/foundation/number_format.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

namespace korvane {

using namespace theme_colours;

namespace {
} // namespace

QColor ServiceControlWidget::stateColour(ServiceState state)
{
    switch (state) {
    case ServiceState::running:
        return QColor(Win98AdminTheme::success);
    case ServiceState::starting:
    case ServiceState::stopping:
        return QColor(Win98AdminTheme::warning);
    case ServiceState::error:
        return QColor(Win98AdminTheme::errorRed);
    case ServiceState::stopped:
    case ServiceState::unknown:
        break;
    }
    return QColor(Win98AdminTheme::grey);
}

QString ServiceControlWidget::stateText(ServiceState state)
{
    switch (state) {
    case ServiceState::running:
        return QStringLiteral("RUNNING");
    case ServiceState::stopped:
        return QStringLiteral("STOPPED");
    case ServiceState::starting:
        return QStringLiteral("STARTING");
    case ServiceState::stopping:
        return QStringLiteral("STOPPING");
    case ServiceState::error:
        return QStringLiteral("ERROR");
    case ServiceState::unknown:
        break;
    }
    return QStringLiteral("UNKNOWN");
}

ServiceControlWidget::ServiceControlWidget(ProviderContainer& container, ServiceStatus status, QWidget* parent)
    : ConsumerWidget(container, parent), m_status(std::move(status))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* panel = new Win98Panel(nullptr, {true, std::nullopt, QMargins(12, 12, 12, 12)});
    outer->addWidget(panel);
    QVBoxLayout* column = panel->contentLayout();
    column->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    m_dot = new StatusDot(12, stateColour(m_status.state()), true);
    header->addWidget(m_dot, 0, Qt::AlignVCenter);
    auto* names = new QVBoxLayout;
    names->setSpacing(0);
    m_displayName = brainLabel(QString(), 13, 700, kBlack);
    m_name = brainLabel(QString(), 11, 400, kGrey);
    names->addWidget(m_displayName);
    names->addWidget(m_name);
    header->addLayout(names, 1);
    m_chip = new TintedFrame(kGrey, 0.2, 1);
    m_chipText = brainLabel(QString(), 11, 700, kGrey);
    m_chip->contentLayout()->addWidget(m_chipText);
    header->addWidget(m_chip, 0, Qt::AlignVCenter);
    column->addLayout(header);

    m_info = new QVBoxLayout;
    m_info->setSpacing(2);
    column->addLayout(m_info);

    m_errorBox = new TintedFrame(kRed, 0.1, 1);
    m_errorBox->contentLayout()->addWidget(makeIconLabel(QStringLiteral("error"), 14, kRed), 0, Qt::AlignTop);
    m_errorText = brainLabel(QString(), 12, 400, kRed);
    m_errorText->setWordWrap(true);
    m_errorBox->contentLayout()->addWidget(m_errorText, 1);
    column->addWidget(m_errorBox);

    m_buttonRow = new QWidget;
    m_buttonLayout = new QHBoxLayout(m_buttonRow);
    m_buttonLayout->setContentsMargins(0, 0, 0, 0);
    m_buttonLayout->setSpacing(8);
    column->addWidget(m_buttonRow);

    m_progress = new QProgressBar;
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(4);
    column->addWidget(m_progress);

    m_resultBox = new TintedFrame(kGreen, 0.1, 1);
    m_resultText = brainLabel(QString(), 12, 400, kGreen);
    m_resultText->setWordWrap(true);
    m_resultBox->contentLayout()->addWidget(m_resultText, 1);
    column->addWidget(m_resultBox);

    m_failureText = brainLabel(QString(), 12, 400, kRed);
    m_failureText->setWordWrap(true);
    column->addWidget(m_failureText);

    applyStatus();
    rebuild();
}

void ServiceControlWidget::setStatus(ServiceStatus status)
{
    if (status == m_status)
        return;
    m_status = std::move(status);
    applyStatus();
    rebuild(); // the new buttons take their actions (or stay inert) here
}

QWidget* ServiceControlWidget::_buildInfoRow(const QString& label, const QString& value)
{
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(brainLabel(label, 12, 400, kGrey));
    line->addStretch(1);
    QLabel* v = brainLabel(value, 12, 700, kBlack);
    v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    line->addWidget(v);
    m_infoLines.append(std::pair{label, value});
    return row;
}

void ServiceControlWidget::applyStatus()
{
    const ServiceStatus& s = m_status;
    const QColor colour = stateColour(s.state());
    m_dot->setColour(colour);
    m_displayName->setText(shownText(s.displayName()));
    m_name->setText(shownText(s.name()));
    m_chip->setColour(colour);
    m_chipText->setText(stateText(s.state()));
    QPalette pal = m_chipText->palette();
    pal.setColor(QPalette::WindowText, colour);
    m_chipText->setPalette(pal);

    clearLayout(m_info);
    m_infoLines.clear();
    if (s.uptime())
        m_info->addWidget(_buildInfoRow(QStringLiteral("Uptime"), *s.uptime()));
    if (s.pid())
        m_info->addWidget(_buildInfoRow(QStringLiteral("PID"), QString::number(*s.pid())));
    if (s.cpuPercent())
        m_info->addWidget(_buildInfoRow(QStringLiteral("CPU"), formatFixed(*s.cpuPercent(), 1) + u'%'));
    if (s.memoryMb())
        m_info->addWidget(
            _buildInfoRow(QStringLiteral("Memory"), formatFixed(*s.memoryMb(), 1) + QStringLiteral(" MB")));

    m_errorBox->setVisible(s.errorMessage().has_value());
    m_errorText->setText(shownText(s.errorMessage().value_or(QString())));

    clearLayout(m_buttonLayout);
    m_buttons.clear();
    switch (s.state()) {
    case ServiceState::stopped:
    case ServiceState::error:
        m_buttons << new Win98Button(QStringLiteral("Start"), {}, {QStringLiteral("play_arrow")});
        break;
    case ServiceState::running:
        m_buttons << new Win98Button(QStringLiteral("Stop"), {}, {QStringLiteral("stop"), true});
        m_buttons << new Win98Button(QStringLiteral("Restart"), {}, {QStringLiteral("refresh")});
        break;
    case ServiceState::starting:
    case ServiceState::stopping:
    case ServiceState::unknown:
        break;
    }
    for (Win98Button* b : m_buttons) {
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        m_buttonLayout->addWidget(b, 1);
    }
    m_buttonRow->setVisible(!m_buttons.isEmpty());
}

void ServiceControlWidget::build()
{
    const auto action = watch(serviceActionProvider);
    m_busy = action.isLoading();

    for (Win98Button* b : m_buttons) {
        if (m_busy) {
            b->setOnPressed({});
        } else if (b->label() == QLatin1String("Start")) {
            b->setOnPressed([this] { _startService(); });
        } else if (b->label() == QLatin1String("Stop")) {
            b->setOnPressed([this] { _stopService(); });
        } else {
            b->setOnPressed([this] { _restartService(); });
        }
    }
    m_progress->setVisible(m_busy);

    bool showResult = false;
    bool showFailure = false;
    if (action.hasError()) {
        showFailure = true;
        m_failureText->setText(shownText(QStringLiteral("Error: ") + action.errorText()));
    } else if (!m_busy && action.hasValue() && action.value() && action.value()->serviceName() == m_status.name()) {
        const ServiceActionResult& r = *action.value();
        const QColor colour = r.success() ? kGreen : kRed;
        showResult = true;
        m_resultBox->setColour(colour);
        m_resultText->setText(
            shownText(r.message().value_or(r.success() ? QStringLiteral("Success") : QStringLiteral("Failed"))));
        QPalette pal = m_resultText->palette();
        pal.setColor(QPalette::WindowText, colour);
        m_resultText->setPalette(pal);
    }
    m_resultBox->setVisible(showResult);
    m_failureText->setVisible(showFailure);
}

QCoro::Task<> ServiceControlWidget::_startService()
{
    return _run(Action::start);
}

QCoro::Task<> ServiceControlWidget::_stopService()
{
    return _run(Action::stop);
}

QCoro::Task<> ServiceControlWidget::_restartService()
{
    return _run(Action::restart);
}

QCoro::Task<> ServiceControlWidget::_run(Action action)
{
    QPointer<ServiceControlWidget> self(this);
    const std::shared_ptr<ServiceActionNotifier> notifier = readNotifier(serviceActionProvider);
    const QString name = m_status.name();
    switch (action) {
    case Action::start:
        co_await notifier->startService(name);
        break;
    case Action::stop:
        co_await notifier->stopService(name);
        break;
    case Action::restart:
        co_await notifier->restartService(name);
        break;
    }
    if (!self)
        co_return;
    // The list is fetched again a little after the action (2 s in the product); a card that is
    // gone by then (the page was left) reloads nothing.
    QTimer::singleShot(read(brainPcPageTimingsProvider).servicesReload, this,
                       [this] { invalidate(servicesStatusProvider); });
}

QList<Win98Button*> ServiceControlWidget::buttons() const
{
    return m_buttons;
}

Win98Button* ServiceControlWidget::button(const QString& label) const
{
    for (Win98Button* b : m_buttons)
        if (b->label() == label)
            return b;
    return nullptr;
}

QStringList ServiceControlWidget::infoLines() const
{
    QStringList out;
    for (const auto& [label, value] : m_infoLines)
        out << label + QStringLiteral(": ") + value;
    return out;
}

QString ServiceControlWidget::errorMessageShown() const
{
    return m_errorBox->isVisibleTo(this) ? m_errorText->text() : QString();
}

bool ServiceControlWidget::showsProgress() const
{
    return m_progress->isVisibleTo(this);
}

QString ServiceControlWidget::resultText() const
{
    if (m_resultBox->isVisibleTo(this))
        return m_resultText->text();
    if (m_failureText->isVisibleTo(this))
        return m_failureText->text();
    return QString();
}

QColor ServiceControlWidget::resultColour() const
{
    if (m_resultBox->isVisibleTo(this))
        return m_resultBox->colour();
    if (m_failureText->isVisibleTo(this))
        return kRed;
    return QColor();
}

} // namespace korvane
