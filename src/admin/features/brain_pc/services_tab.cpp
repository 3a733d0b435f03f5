#include "admin/features/brain_pc/services_tab.h"
#include "admin/ui/theme/theme_colours.h"
#include "core/foundation/number_format.h"

#include "admin/features/brain_pc/providers/brain_pc_providers.h"
#include "admin/features/brain_pc/widgets/brain_pc_parts.h"
#include "admin/features/brain_pc/widgets/service_control_widget.h"
#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/ui/widgets/page_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace korvane {

using namespace theme_colours;

namespace {

BrainListTab::Texts servicesTexts()
{
    BrainListTab::Texts t;
    t.icon = QStringLiteral("settings");
    t.title = QStringLiteral("Brain PC Services");
    t.refreshName = QStringLiteral("refreshServices");
    t.loading = QStringLiteral("Loading services...");
    t.errorIcon = QStringLiteral("error");
    t.errorTitle = QStringLiteral("Failed to load services");
    t.errorTitleColour = kRed;
    t.empty = QStringLiteral("No services found");
    t.cardSpacing = 12;
    return t;
}
} // namespace

ServicesTab::ServicesTab(ProviderContainer& container, QWidget* parent)
    : BrainListTab(container, servicesStatusProvider, servicesTexts(), parent)
{
    setObjectName(QStringLiteral("ServicesTab"));

    auto* summary = new BrainStrip;
    summary->row()->setSpacing(16);
    for (const auto& [label, colour] :
         {std::pair{QStringLiteral("Running"), QColor(Win98AdminTheme::success)},
          std::pair{QStringLiteral("Stopped"), kGrey}, std::pair{QStringLiteral("Error"), kRed}})
        summary->row()->addWidget(_buildStatusBadge(label, 0, colour));
    summary->row()->addStretch(1);
    m_lastChecked = brainLabel(QString(), 11, 400, kGrey);
    m_lastChecked->setObjectName(QStringLiteral("lastChecked"));
    summary->row()->addWidget(m_lastChecked);
    setListHeader(summary);

    m_ageTimer = new QTimer(this);
    m_ageTimer->setInterval(read(brainPcPageTimingsProvider).ageRefresh);
    connect(m_ageTimer, &QTimer::timeout, this, &ServicesTab::updateAge);

    rebuild();
}

QString ServicesTab::_formatTime(const DateTime& timestamp)
{
    const std::int64_t seconds = DateTime::now().differenceMicros(timestamp) / 1000000;
    if (seconds < 60)
        return QString::number(seconds) + QStringLiteral("s ago");
    const std::int64_t minutes = seconds / 60;
    if (minutes < 60)
        return QString::number(minutes) + QStringLiteral("m ago");
    return twoDigits(timestamp.hour()) + QLatin1Char(':') + twoDigits(timestamp.minute());
}

QWidget* ServicesTab::_buildStatusBadge(const QString& label, int count, const QColor& colour)
{
    auto* badge = new QWidget;
    badge->setObjectName(QStringLiteral("statusBadge:") + label);
    auto* row = new QHBoxLayout(badge);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(new StatusDot(10, colour, false));
    QLabel* text = brainLabel(label + QStringLiteral(": ") + QString::number(count), 12, 700, kBlack);
    text->setObjectName(label);
    row->addWidget(text);
    m_badgeLabels << text;
    return badge;
}

void ServicesTab::build()
{
    const auto services = watch(servicesStatusProvider);
    if (services.hasError()) {
        m_shown = services;
        clearCards(); // the list is gone: its cards' pending reloads go with them
        showError(services.errorText());
        return;
    }
    const ServiceListResponse* response = services.valueOrNull();
    if (!response) {
        showLoading();
        return;
    }
    if (response == m_shown.valueOrNull() && !m_shown.hasError())
        return; // a rebuild for the same answer (e.g. a refresh under way) changes nothing
    m_shown = services;
    _buildServicesList(*response);
}

void ServicesTab::_buildServicesList(const ServiceListResponse& response)
{
    if (response.services().isEmpty()) {
        clearCards();
        showEmpty();
        return;
    }
    int running = 0, stopped = 0, failed = 0;
    for (const ServiceStatus& s : response.services()) {
        running += s.state() == ServiceState::running ? 1 : 0;
        stopped += s.state() == ServiceState::stopped ? 1 : 0;
        failed += s.state() == ServiceState::error ? 1 : 0;
    }
    m_badgeLabels[0]->setText(QStringLiteral("Running: ") + QString::number(running));
    m_badgeLabels[1]->setText(QStringLiteral("Stopped: ") + QString::number(stopped));
    m_badgeLabels[2]->setText(QStringLiteral("Error: ") + QString::number(failed));
    updateAge();

    // Cards stay in their places and take the new statuses, as a list that is drawn again would.
    const QList<ServiceStatus>& services = response.services();
    while (m_cards.size() > services.size())
        delete m_cards.takeLast();
    for (qsizetype i = 0; i < services.size(); ++i) {
        if (i < m_cards.size()) {
            m_cards[i]->setStatus(services[i]);
            continue;
        }
        auto* card = new ServiceControlWidget(container(), services[i]);
        cardColumn()->insertWidget(cardColumn()->count() - 1, card);
        m_cards << card;
    }
    showList();
}

void ServicesTab::updateAge()
{
    if (const ServiceListResponse* response = m_shown.valueOrNull(); response && !m_shown.hasError())
        m_lastChecked->setText(QStringLiteral("Last checked: ") + _formatTime(response->timestamp()));
}

void ServicesTab::showEvent(QShowEvent* event)
{
    BrainListTab::showEvent(event);
    updateAge(); // the age may have moved on while another tab was shown
    m_ageTimer->start();
}

void ServicesTab::hideEvent(QHideEvent* event)
{
    m_ageTimer->stop();
    BrainListTab::hideEvent(event);
}

void ServicesTab::clearCards()
{
    qDeleteAll(m_cards);
    m_cards.clear();
}

QStringList ServicesTab::badges() const
{
    QStringList out;
    for (QLabel* l : m_badgeLabels)
        out << l->text();
    return out;
}

QString ServicesTab::lastChecked() const
{
    return m_lastChecked->text();
}

ServiceControlWidget* ServicesTab::card(const QString& name) const
{
    for (ServiceControlWidget* c : m_cards)
        if (c->status().name() == name)
            return c;
    return nullptr;
}

} // namespace korvane
