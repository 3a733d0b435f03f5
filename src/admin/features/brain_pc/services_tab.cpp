#include "admin/features/brain_pc/services_tab.h"

#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/ui/theme/win98_button.h"
#include "admin/ui/widgets/page_widgets.h"
#include "admin/features/brain_pc/providers/brain_pc_providers.h"
#include "admin/features/brain_pc/widgets/brain_pc_parts.h"
#include "admin/features/brain_pc/widgets/service_control_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace korvane {

namespace {
const QColor kGrey(Win98AdminTheme::grey);
const QColor kBlack(Win98AdminTheme::black);
const QColor kRed(Win98AdminTheme::errorRed);

QString twoDigits(int v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

// A silver strip with a 1-pixel grey line below it.
class Strip : public QWidget {
public:
    Strip()
    {
        setAutoFillBackground(false);
        m_row = new QHBoxLayout(this);
        m_row->setContentsMargins(12, 8, 12, 9);
        m_row->setSpacing(8);
    }
    QHBoxLayout* row() const { return m_row; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(Win98AdminTheme::silver));
        p.fillRect(QRect(0, height() - 1, width(), 1), QColor(Win98AdminTheme::grey));
    }

private:
    QHBoxLayout* m_row;
};
} // namespace

ServicesTab::ServicesTab(ProviderContainer& container, QWidget* parent) : ConsumerWidget(container, parent)
{
    setObjectName(QStringLiteral("ServicesTab"));
    setSilverBackground(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new Strip;
    header->row()->addWidget(makeIconLabel(QStringLiteral("settings"), 18, kBlack));
    header->row()->addWidget(makeLabel(QStringLiteral("Brain PC Services"), 13, 700, kBlack));
    header->row()->addStretch(1);
    auto* refresh = new Win98Button(QStringLiteral("Refresh"), [this] { invalidate(servicesStatusProvider); },
                                    {QStringLiteral("refresh")});
    refresh->setObjectName(QStringLiteral("refreshServices"));
    header->row()->addWidget(refresh);
    column->addWidget(header);

    m_body = new QStackedWidget;
    m_loading = new LoadingView(QStringLiteral("Loading services..."));
    m_body->addWidget(m_loading);
    m_body->addWidget(_buildError());
    MessageView::Options empty;
    empty.icon = QStringLiteral("inbox");
    empty.iconColour = kGrey;
    empty.title = QStringLiteral("No services found");
    empty.titleColour = kGrey;
    empty.titleBold = false;
    m_empty = new MessageView(empty);
    m_body->addWidget(m_empty);

    m_list = new QWidget;
    auto* listColumn = new QVBoxLayout(m_list);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(0);
    auto* summary = new Strip;
    summary->row()->setSpacing(16);
    m_summary = summary;
    for (const auto& [label, colour] :
         {std::pair{QStringLiteral("Running"), QColor(Win98AdminTheme::success)},
          std::pair{QStringLiteral("Stopped"), kGrey}, std::pair{QStringLiteral("Error"), kRed}})
        summary->row()->addWidget(_buildStatusBadge(label, 0, colour));
    summary->row()->addStretch(1);
    m_lastChecked = makeLabel(QString(), 11, 400, kGrey);
    summary->row()->addWidget(m_lastChecked);
    listColumn->addWidget(summary);
    QScrollArea* scroll = makeScrollBody(m_cardColumn, 16, 12);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_cardColumn->addStretch(1);
    listColumn->addWidget(scroll, 1);
    m_body->addWidget(m_list);
    column->addWidget(m_body, 1);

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
    QLabel* text = makeLabel(label + QStringLiteral(": ") + QString::number(count), 12, 700, kBlack);
    text->setObjectName(label);
    row->addWidget(text);
    m_badgeLabels << text;
    return badge;
}

QWidget* ServicesTab::_buildError()
{
    MessageView::Options options;
    options.icon = QStringLiteral("error");
    options.iconColour = kRed;
    options.title = QStringLiteral("Failed to load services");
    options.titleColour = kRed;
    options.buttonLabel = QStringLiteral("Retry");
    options.buttonIcon = QStringLiteral("refresh");
    options.onPressed = [this] { invalidate(servicesStatusProvider); };
    m_error = new MessageView(options);
    return m_error;
}

void ServicesTab::build()
{
    const auto services = watch(servicesStatusProvider);
    if (services.hasError()) {
        m_shown = services;
        clearCards(); // the list is gone: its cards' pending reloads go with them
        m_error->setDetail(services.errorText());
        m_body->setCurrentWidget(m_error);
        return;
    }
    const ServiceListResponse* response = services.valueOrNull();
    if (!response) {
        m_body->setCurrentWidget(m_loading);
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
        m_body->setCurrentWidget(m_empty);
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
    m_lastChecked->setText(QStringLiteral("Last checked: ") + _formatTime(response.timestamp()));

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
        m_cardColumn->insertWidget(m_cardColumn->count() - 1, card);
        m_cards << card;
    }
    m_body->setCurrentWidget(m_list);
}

void ServicesTab::clearCards()
{
    qDeleteAll(m_cards);
    m_cards.clear();
}

ServicesTab::Body ServicesTab::body() const
{
    QWidget* current = m_body->currentWidget();
    if (current == m_error)
        return Body::error;
    if (current == m_empty)
        return Body::empty;
    if (current == m_list)
        return Body::list;
    return Body::loading;
}

QString ServicesTab::errorText() const
{
    return m_error->detail();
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
