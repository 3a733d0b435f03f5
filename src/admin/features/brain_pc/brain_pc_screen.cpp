#include "admin/features/brain_pc/brain_pc_screen.h"
#include "admin/ui/theme/theme_colours.h"

#include "admin/ui/theme/material_icons.h"
#include "admin/ui/theme/progress_spinner.h"
#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/ui/theme/win98_button.h"
#include "admin/ui/widgets/page_widgets.h"
#include "admin/features/brain_pc/dashboard_tab.h"
#include "admin/features/brain_pc/docker_tab.h"
#include "admin/features/brain_pc/historical_tab.h"
#include "admin/features/brain_pc/power_control_buttons.h"
#include "admin/features/brain_pc/providers/brain_pc_providers.h"
#include "admin/features/brain_pc/services_tab.h"
#include "admin/features/brain_pc/widgets/brain_pc_parts.h"
#include "core/foundation/number_format.h"
#include "core/platform/debug_console.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace korvane {

using namespace theme_colours;

using brain_pc_screen::ConnectionFooter;
using brain_pc_screen::SidebarItemWidget;

namespace {

// A silver panel with lines of the given width drawn along some edges.
class EdgedPanel : public QWidget {
public:
    EdgedPanel(QColor fill, QColor line, int lineWidth, Qt::Edges edges)
        : m_fill(fill), m_line(line), m_width(lineWidth), m_edges(edges)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), m_fill);
        if (m_edges & Qt::BottomEdge)
            p.fillRect(QRect(0, height() - m_width, width(), m_width), m_line);
        if (m_edges & Qt::TopEdge)
            p.fillRect(QRect(0, 0, width(), m_width), m_line);
        if (m_edges & Qt::RightEdge)
            p.fillRect(QRect(width() - m_width, 0, m_width, height()), m_line);
    }

private:
    QColor m_fill;
    QColor m_line;
    int m_width;
    Qt::Edges m_edges;
};

QString valueOr(const Json& object, const char* key, const QString& fallback)
{
    if (!object.is_object())
        return fallback;
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return fallback;
    return shownText(BrainPcScreen::jsonText(*it));
}
} // namespace

// ------------------------------------------------------------------ sidebar entry

namespace brain_pc_screen {

SidebarItemWidget::SidebarItemWidget(const SidebarItem& item, bool selected, std::function<void()> onTap,
                                     QWidget* parent)
    : QWidget(parent), m_item(item), m_selected(selected), m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("sidebarItem:") + item.title);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
}

void SidebarItemWidget::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

QSize SidebarItemWidget::sizeHint() const
{
    return {180, 46};
}

void SidebarItemWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QColor fore = m_selected ? QColor(Qt::white) : kBlack;
    if (m_selected) {
        p.fillRect(rect(), kNavy);
        p.setPen(QPen(kBlack, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
    drawMaterialIcon(p, QRectF(8, 0, 20, height()), m_item.icon, 20, fore);
    const QRect text(36, 6, width() - 42, height() - 12);
    p.setPen(fore);
    p.setFont(Win98AdminTheme::font(13, m_selected ? 700 : 400));
    const QFontMetrics titleMetrics(p.font());
    p.drawText(QRect(text.left(), text.top(), text.width(), titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
               titleMetrics.elidedText(m_item.title, Qt::ElideRight, text.width()));
    QColor sub = m_selected ? QColor(255, 255, 255, 204) : kGrey; // white at 80 %
    p.setPen(sub);
    p.setFont(Win98AdminTheme::font(10));
    const QFontMetrics subMetrics(p.font());
    p.drawText(QRect(text.left(), text.top() + titleMetrics.height(), text.width(), subMetrics.height()),
               Qt::AlignLeft | Qt::AlignVCenter, subMetrics.elidedText(m_item.subtitle, Qt::ElideRight, text.width()));
    if (hasFocus()) {
        // The classic dotted focus frame, inside the selection frame.
        QPen dotted(fore, 1, Qt::DotLine);
        p.setPen(dotted);
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(rect()).adjusted(3.5, 3.5, -4.5, -4.5));
    }
}

void SidebarItemWidget::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_onTap)
            m_onTap();
        return;
    case Qt::Key_Up:
    case Qt::Key_Left:
        emit arrowPressed(-1);
        return;
    case Qt::Key_Down:
    case Qt::Key_Right:
        emit arrowPressed(1);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void SidebarItemWidget::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    update();
}

void SidebarItemWidget::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

void SidebarItemWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
}

// ------------------------------------------------------------------ connection footer

ConnectionFooter::ConnectionFooter(ProviderContainer& container, QWidget* parent) : ConsumerWidget(container, parent)
{
    setObjectName(QStringLiteral("connectionFooter"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 9, 12, 8);
    row->setSpacing(8);
    m_dot = new StatusDot(10, kRed, true);
    m_spinner = new ProgressSpinner(nullptr, 14, 2);
    m_errorIcon = makeIconLabel(QStringLiteral("error"), 14, kRed);
    m_text = brainLabel(QString(), 12, 400, kBlack);
    row->addWidget(m_dot);
    row->addWidget(m_spinner);
    row->addWidget(m_errorIcon);
    row->addWidget(m_text, 1);
    rebuild();
}

void ConnectionFooter::build()
{
    const auto state = watch(brainConnectionStateProvider);
    if (state.hasError())
        m_kind = Kind::error;
    else if (state.hasValue())
        m_kind = Kind::state;
    else
        m_kind = Kind::loading;
    m_dot->setVisible(m_kind == Kind::state);
    m_spinner->setVisible(m_kind == Kind::loading);
    m_errorIcon->setVisible(m_kind == Kind::error);
    switch (m_kind) {
    case Kind::loading:
        m_text->setText(QStringLiteral("Connecting..."));
        break;
    case Kind::error:
        m_text->setText(QStringLiteral("Error"));
        break;
    case Kind::state: {
        const bool connected = state.value() == BrainConnectionState::connected;
        static_cast<StatusDot*>(m_dot)->setColour(connected ? kGreen : kRed);
        m_text->setText(connected ? QStringLiteral("Connected") : QStringLiteral("Disconnected"));
        break;
    }
    }
}

QString ConnectionFooter::text() const
{
    return m_text->text();
}

QColor ConnectionFooter::dotColour() const
{
    return m_kind == Kind::state ? static_cast<StatusDot*>(m_dot)->colour() : QColor();
}

void ConnectionFooter::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.fillRect(QRect(0, 0, width(), 1), kGrey);
}

} // namespace brain_pc_screen

// ------------------------------------------------------------------ page

const QList<SidebarItem>& BrainPcScreen::sidebarItems()
{
    static const QList<SidebarItem> items{
        {QStringLiteral("monitor"), QStringLiteral("System Monitor"), QStringLiteral("Real-time metrics")},
        {QStringLiteral("settings"), QStringLiteral("Services Control"), QStringLiteral("Manage services")},
        {QStringLiteral("now_widgets"), QStringLiteral("Docker Control"), QStringLiteral("Container management")},
        {QStringLiteral("history"), QStringLiteral("Historical Data"), QStringLiteral("Past metrics")},
    };
    return items;
}

QString BrainPcScreen::jsonText(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::null:
        return QStringLiteral("null");
    case Json::value_t::boolean:
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::value_t::number_integer:
        return QString::number(value.get<std::int64_t>());
    case Json::value_t::number_unsigned:
        return QString::number(value.get<std::uint64_t>());
    case Json::value_t::number_float:
        return formatDouble(value.get<double>());
    case Json::value_t::string:
        return QString::fromStdString(value.get<std::string>());
    case Json::value_t::array: {
        QStringList parts;
        for (const Json& v : value)
            parts << jsonText(v);
        return u'[' + parts.join(QStringLiteral(", ")) + u']';
    }
    case Json::value_t::object: {
        QStringList parts;
        for (auto it = value.begin(); it != value.end(); ++it)
            parts << QString::fromStdString(it.key()) + QStringLiteral(": ") + jsonText(it.value());
        return u'{' + parts.join(QStringLiteral(", ")) + u'}';
    }
    default:
        return QString::fromStdString(value.dump());
    }
}

QString BrainPcScreen::systemInfoLine(const state::AsyncValue<Json>& info, const QString& host)
{
    if (info.hasError())
        return host + QStringLiteral(":8080");
    const Json* map = info.valueOrNull();
    if (!map)
        return QStringLiteral("Loading system info...");
    return valueOr(*map, "hostname", QStringLiteral("Unknown")) + QStringLiteral(" • ") +
           valueOr(*map, "os", QStringLiteral("Linux")) + QStringLiteral(" • ") +
           valueOr(*map, "uptime", QStringLiteral("Unknown uptime"));
}

BrainPcScreen::BrainPcScreen(ProviderContainer& container, QWidget* parent) : ConsumerWidget(container, parent)
{
    setObjectName(QStringLiteral("BrainPcScreen"));
    setSilverBackground(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(_buildSidebar());

    auto* main = new QWidget;
    auto* column = new QVBoxLayout(main);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_buildHeader());

    // All four tabs now: their first builds open the metrics stream and ask for the services,
    // the containers and the last day's history, whichever tab is selected.
    m_tabs = new QStackedWidget;
    m_tabs->setObjectName(QStringLiteral("tabArea"));
    m_dashboard = new DashboardTab(container);
    m_services = new ServicesTab(container);
    m_docker = new DockerTab(container);
    m_historical = new HistoricalTab(container);
    m_tabs->addWidget(m_dashboard);
    m_tabs->addWidget(m_services);
    m_tabs->addWidget(m_docker);
    m_tabs->addWidget(m_historical);
    column->addWidget(m_tabs, 1);
    row->addWidget(main, 1);

    // The system information is asked for again when the metrics channel comes back, so a header
    // that showed the failure (or a machine that has since rebooted) is brought up to date.
    listen(brainConnectionStateProvider, [this](const state::AsyncValue<BrainConnectionState>&,
                                                const state::AsyncValue<BrainConnectionState>& next) {
        const bool connected = next.hasValue() && !next.hasError() && next.value() == BrainConnectionState::connected;
        if (!connected) {
            m_droppedSinceInfo = m_droppedSinceInfo || m_wasConnected;
            m_wasConnected = false;
            return;
        }
        m_wasConnected = true;
        if (m_droppedSinceInfo || read(systemInfoProvider).hasError()) {
            m_droppedSinceInfo = false;
            invalidate(systemInfoProvider);
        }
    });
    const auto state = read(brainConnectionStateProvider);
    m_wasConnected = state.hasValue() && !state.hasError() && state.value() == BrainConnectionState::connected;
    // The link may have come back while another page was shown, with nobody here to listen.
    if (m_wasConnected && read(systemInfoProvider).hasError())
        invalidate(systemInfoProvider);

    rebuild();
}

QWidget* BrainPcScreen::_buildSidebar()
{
    auto* sidebar = new EdgedPanel(QColor(Win98AdminTheme::silver), kGrey, 2, Qt::RightEdge);
    sidebar->setObjectName(QStringLiteral("brainSidebar"));
    sidebar->setFixedWidth(kSidebarWidth);
    auto* column = new QVBoxLayout(sidebar);
    column->setContentsMargins(0, 0, 2, 0);
    column->setSpacing(0);

    auto* title = new EdgedPanel(kNavy, kBlack, 2, Qt::BottomEdge);
    auto* titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(10, 8, 10, 10);
    titleRow->setSpacing(8);
    titleRow->addWidget(makeIconLabel(QStringLiteral("dns"), 18, Qt::white));
    titleRow->addWidget(brainLabel(QStringLiteral("Brain PC"), 13, 700, Qt::white), 1);
    column->addWidget(title);

    auto* list = new QWidget;
    auto* listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(6, 8, 6, 8);
    listColumn->setSpacing(4);
    const QList<SidebarItem>& items = sidebarItems();
    for (int i = 0; i < items.size(); ++i) {
        SidebarItemWidget* entry = _buildSidebarItem(false, items[i], [this, i] { selectTab(i); });
        connect(entry, &SidebarItemWidget::arrowPressed, this, [this, i](int step) {
            const int next = std::clamp(i + step, 0, int(m_items.size()) - 1);
            selectTab(next);
            m_items[next]->setFocus(Qt::OtherFocusReason);
        });
        m_items << entry;
        listColumn->addWidget(entry);
    }
    column->addWidget(list);
    column->addStretch(1);

    m_footer = new ConnectionFooter(container());
    column->addWidget(m_footer);
    return sidebar;
}

SidebarItemWidget* BrainPcScreen::_buildSidebarItem(bool selected, const SidebarItem& item, std::function<void()> onTap)
{
    return new SidebarItemWidget(item, selected, std::move(onTap));
}

QWidget* BrainPcScreen::_buildHeader()
{
    auto* header = new EdgedPanel(QColor(Win98AdminTheme::silver), kGrey, 2, Qt::BottomEdge);
    header->setObjectName(QStringLiteral("brainHeader"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 10, 16, 12);
    row->setSpacing(8);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    // Both lines wrap rather than push the buttons off a narrow (1024-pixel) screen.
    QLabel* title = brainLabel(QStringLiteral("Brain PC Control Center"), 16, 700, kBlack);
    title->setWordWrap(true);
    names->addWidget(title);
    m_infoLine = brainLabel(QString(), 11, 400, kGrey);
    m_infoLine->setObjectName(QStringLiteral("systemInfoLine"));
    m_infoLine->setWordWrap(true);
    // A host name is one word however long: the line is cut off at the edge rather than widen
    // the page past the screen.
    m_infoLine->setMinimumWidth(1);
    m_infoLine->setSizePolicy(QSizePolicy::Ignored, m_infoLine->sizePolicy().verticalPolicy());
    names->addWidget(m_infoLine);
    row->addLayout(names, 1);
    m_power = new PowerControlButtons(container());
    row->addWidget(m_power);
    m_systemInfo = new Win98Button(QStringLiteral("System Info"), [this] { _showSystemInfoDialog(m_info); },
                                   {QStringLiteral("info")});
    m_systemInfo->setObjectName(QStringLiteral("systemInfoButton"));
    row->addWidget(m_systemInfo);
    return header;
}

void BrainPcScreen::selectTab(int index)
{
    readNotifier(selectedBrainTabProvider)->setState(index);
}

void BrainPcScreen::_showSystemInfoDialog(const state::AsyncValue<Json>& info)
{
    if (const Json* map = info.valueOrNull(); map && !info.hasError())
        debugPrint(QStringLiteral("System info: ") + jsonText(*map));
}

void BrainPcScreen::build()
{
    const int selected = watch(selectedBrainTabProvider);
    m_info = watch(systemInfoProvider);

    for (int i = 0; i < m_items.size(); ++i)
        m_items[i]->setSelected(i == selected);
    if (selected >= 0 && selected < m_tabs->count())
        m_tabs->setCurrentIndex(selected);
    m_infoLine->setText(systemInfoLine(m_info, read(brainApiServiceProvider)->host()));
}

int BrainPcScreen::visibleTab() const
{
    return m_tabs->currentIndex();
}

QWidget* BrainPcScreen::tab(int index) const
{
    return m_tabs->widget(index);
}

QString BrainPcScreen::systemInfoText() const
{
    return m_infoLine->text();
}

} // namespace korvane
