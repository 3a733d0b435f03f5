#include "admin/features/brain_pc/dashboard_tab.h"
#include "admin/ui/theme/theme_colours.h"

#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/ui/theme/win98_group_box.h"
#include "admin/ui/widgets/page_widgets.h"
#include "admin/features/brain_pc/providers/brain_pc_providers.h"
#include "admin/features/brain_pc/widgets/brain_pc_parts.h"
#include "admin/features/brain_pc/widgets/metric_card.h"
#include "admin/features/brain_pc/widgets/metric_colors.h"
#include "admin/features/brain_pc/widgets/metrics_chart_widget.h"
#include "admin/features/brain_pc/widgets/multi_line_chart_widget.h"
#include "admin/features/brain_pc/widgets/temperature_panel.h"
#include "core/foundation/number_format.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace korvane {

using namespace theme_colours;

namespace dashboard_detail {

// The bar above the body: the state's colour at 20 % with a 2-pixel line of it at the bottom,
// an 8-pixel dot, the state in bold and "Updates every 5 seconds" at the right.
class ConnectionStatusBar : public QWidget {
public:
    ConnectionStatusBar()
    {
        setFixedHeight(32);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 0, 12, 2);
        row->setSpacing(8);
        m_dot = new StatusDot(8, m_colour, false);
        row->addWidget(m_dot);
        m_text = brainLabel(QString(), 12, 700, m_colour);
        row->addWidget(m_text);
        row->addStretch(1);
        row->addWidget(brainLabel(QStringLiteral("Updates every 5 seconds"), 10, 400, QColor(Win98AdminTheme::grey)));
    }
    void setState(const QString& text, const QColor& colour)
    {
        m_text->setText(text);
        QPalette pal = m_text->palette();
        pal.setColor(QPalette::WindowText, colour);
        m_text->setPalette(pal);
        m_dot->setColour(colour);
        if (colour != m_colour) {
            m_colour = colour;
            update();
        }
    }
    QString text() const { return m_text->text(); }
    QColor colour() const { return m_colour; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(Win98AdminTheme::silver));
        p.fillRect(rect(), withOpacity(m_colour, 0.2));
        p.fillRect(QRect(0, height() - 2, width(), 2), m_colour);
    }

private:
    QColor m_colour = QColor(Win98AdminTheme::grey);
    StatusDot* m_dot = nullptr;
    QLabel* m_text = nullptr;
};

// The four cards, two or four abreast, 12 pixels apart, each 1.5 times as wide as high. The
// grid takes the full height its cards need at its width.
class MetricsGrid : public QWidget {
public:
    static constexpr int gap = 12;

    explicit MetricsGrid(const QList<MetricCard*>& cards) : m_cards(cards)
    {
        for (MetricCard* c : m_cards)
            c->setParent(this);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    int columns() const { return m_columns; }
    void setColumns(int columns)
    {
        if (columns == m_columns)
            return;
        m_columns = columns;
        place();
    }
    int heightFor(int width) const
    {
        const int rows = int((m_cards.size() + m_columns - 1) / m_columns);
        return rows * cardHeight(width) + (rows - 1) * gap;
    }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }

private:
    int cardWidth(int width) const { return std::max(0, (width - (m_columns - 1) * gap) / m_columns); }
    int cardHeight(int width) const { return int(cardWidth(width) / 1.5); }
    void place()
    {
        const int w = cardWidth(width());
        const int h = cardHeight(width());
        for (qsizetype i = 0; i < m_cards.size(); ++i) {
            const int col = int(i % m_columns);
            const int row = int(i / m_columns);
            m_cards[i]->setGeometry(col * (w + gap), row * (h + gap), w, h);
        }
        // The height follows the width; the next layout pass keeps the width, so this settles.
        const int needed = heightFor(width());
        if (needed != height())
            setFixedHeight(needed);
    }

    QList<MetricCard*> m_cards;
    int m_columns = 2;
};

} // namespace dashboard_detail

using dashboard_detail::ConnectionStatusBar;
using dashboard_detail::MetricsGrid;

namespace {

QString fixed(double v, int decimals)
{
    return formatFixed(v, decimals);
}
} // namespace

DashboardTab::DashboardTab(ProviderContainer& container, QWidget* parent) : ConsumerWidget(container, parent)
{
    setObjectName(QStringLiteral("DashboardTab"));
    setSilverBackground(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_buildConnectionStatus());

    m_body = new QStackedWidget;
    m_loading = new LoadingView(QStringLiteral("Connecting to Brain PC..."));
    m_body->addWidget(m_loading);
    m_body->addWidget(_buildError());
    m_body->addWidget(_buildDashboard());
    column->addWidget(m_body, 1);

    // Samples are taken from the service's broadcast itself: provider notifications coalesce
    // within one turn of the event loop, and every delivered sample must be recorded.
    const std::shared_ptr<BrainApiService> service = read(brainApiServiceProvider);
    QObject::connect(service.get(), &BrainApiService::metricsReceived, this, [this](const HardwareMetrics& sample) {
        _updateHistory(sample);
        scheduleRebuild();
    });
    const auto current = read(brainMetricsStreamProvider);
    if (const HardwareMetrics* sample = current.valueOrNull())
        _updateHistory(*sample);

    rebuild();
}

DashboardTab::~DashboardTab() = default;

void DashboardTab::_addToHistory(QList<MetricsDataPoint>& series, MetricsDataPoint point)
{
    series.append(std::move(point));
    if (series.size() > kMaxPoints)
        series.removeFirst();
}

void DashboardTab::_updateHistory(const HardwareMetrics& sample)
{
    const DateTime& t = sample.timestamp();
    _addToHistory(m_history.cpuUsage, MetricsDataPoint(t, sample.cpu().usagePercent()));
    _addToHistory(m_history.memoryUsage, MetricsDataPoint(t, sample.memory().usagePercent()));
    _addToHistory(m_history.gpuUsage, MetricsDataPoint(t, sample.gpu().usagePercent()));
    _addToHistory(m_history.cpuTemperature, MetricsDataPoint(t, sample.cpu().temperature()));
    _addToHistory(m_history.networkRx, MetricsDataPoint(t, sample.network().rxMbps()));
    _addToHistory(m_history.networkTx, MetricsDataPoint(t, sample.network().txMbps()));
    ++m_historyVersion;
}

QWidget* DashboardTab::_buildConnectionStatus()
{
    m_statusBar = new ConnectionStatusBar;
    m_statusBar->setObjectName(QStringLiteral("connectionStatus"));
    m_statusBar->setVisible(false);
    return m_statusBar;
}

QWidget* DashboardTab::_buildError()
{
    MessageView::Options options;
    options.icon = QStringLiteral("error");
    options.iconColour = kRed;
    options.title = QStringLiteral("Failed to connect to Brain PC");
    options.titleColour = kRed;
    options.buttonLabel = QStringLiteral("Retry Connection");
    options.buttonIcon = QStringLiteral("refresh");
    options.onPressed = [this] { _retryConnection(); };
    m_error = new MessageView(options);
    return m_error;
}

void DashboardTab::_retryConnection()
{
    invalidate(brainMetricsStreamProvider);
    read(brainApiServiceProvider)->connect();
}

QWidget* DashboardTab::_buildDashboard()
{
    QVBoxLayout* body = nullptr;
    QScrollArea* scroll = makeScrollBody(body, 16, 16);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    body->addWidget(_buildMetricsGrid());
    m_temperatures = new TemperaturePanel(TemperatureMetrics());
    body->addWidget(m_temperatures);
    body->addWidget(_buildChartsSection());
    body->addStretch(1);
    m_dashboard = scroll;
    return scroll;
}

QWidget* DashboardTab::_buildMetricsGrid()
{
    m_cards = {
        new MetricCard(QStringLiteral("CPU"), QStringLiteral("memory"), QString(), QString(), kGreen, {}),
        new MetricCard(QStringLiteral("Memory"), QStringLiteral("storage"), QString(), QString(), kGreen, {}),
        new MetricCard(QStringLiteral("GPU"), QStringLiteral("videogame_asset"), QString(), QString(), kGreen, {}),
        new MetricCard(QStringLiteral("Network"), QStringLiteral("network_check"), QString(), QString(), kNavy, {}),
    };
    m_grid = new MetricsGrid(m_cards);
    m_grid->setObjectName(QStringLiteral("metricsGrid"));
    return m_grid;
}

QWidget* DashboardTab::_buildChartsSection()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto chart = [&](const QString& title, const QString& unit, const QColor& colour, std::optional<double> max) {
        auto* c = new MetricsChartWidget(title, {}, unit, colour, max);
        c->setFixedHeight(200);
        m_charts << c;
        return c;
    };
    column->addWidget(chart(QStringLiteral("CPU Usage"), QStringLiteral("%"), kNavy, 100.0));
    column->addWidget(chart(QStringLiteral("Memory Usage"), QStringLiteral("%"), kBlue, 100.0));
    column->addWidget(chart(QStringLiteral("GPU Usage"), QStringLiteral("%"), kGreen, 100.0));
    m_network =
        new MultiLineChartWidget(QStringLiteral("Network Bandwidth"),
                                 {{QStringLiteral("RX"), {}}, {QStringLiteral("TX"), {}}}, QStringLiteral(" Mbps"));
    m_network->setFixedHeight(200);
    column->addWidget(m_network);
    column->addWidget(chart(QStringLiteral("CPU Temperature"), QStringLiteral("°C"), kOrange, std::nullopt));
    m_chartsGroup = new Win98GroupBox(QString(), content);
    m_chartsGroup->setObjectName(QStringLiteral("chartsGroup"));
    return m_chartsGroup;
}

void DashboardTab::build()
{
    const auto connection = watch(brainConnectionStateProvider);
    const auto metrics = watch(brainMetricsStreamProvider);
    const auto info = watch(systemInfoProvider);
    _showConnectionStatus(connection);
    const bool infoChanged = info.valueOrNull() != m_info.valueOrNull() || info.hasError() != m_info.hasError();
    m_info = info;

    if (metrics.hasError()) {
        m_error->setDetail(metrics.errorText());
        m_body->setCurrentWidget(m_error);
    } else if (const HardwareMetrics* sample = metrics.valueOrNull()) {
        m_body->setCurrentWidget(m_dashboard);
        if (sample != m_shown.valueOrNull() || m_chartsVersion != m_historyVersion || infoChanged) {
            m_shown = metrics;
            _showDashboard(*sample);
        }
    } else {
        m_body->setCurrentWidget(m_loading);
    }
}

void DashboardTab::_showConnectionStatus(const state::AsyncValue<BrainConnectionState>& state)
{
    const BrainConnectionState* value = state.valueOrNull();
    m_statusBar->setVisible(value != nullptr);
    if (!value)
        return;
    switch (*value) {
    case BrainConnectionState::disconnected:
        m_statusBar->setState(QStringLiteral("Disconnected"), kGrey);
        break;
    case BrainConnectionState::connecting:
        m_statusBar->setState(QStringLiteral("Connecting..."), kOrange);
        break;
    case BrainConnectionState::connected:
        m_statusBar->setState(QStringLiteral("Connected to Brain PC"), kGreen);
        break;
    case BrainConnectionState::error:
        m_statusBar->setState(QStringLiteral("Connection Error"), kRed);
        break;
    }
}

namespace {
// A count the system information reports under key, when it is a whole number above 0.
std::optional<std::int64_t> reportedCount(const state::AsyncValue<Json>& info, const char* key)
{
    const Json* map = info.hasError() ? nullptr : info.valueOrNull();
    if (!map || !map->is_object())
        return std::nullopt;
    const auto it = map->find(key);
    if (it == map->end() || !it->is_number_integer() || it->get<std::int64_t>() <= 0)
        return std::nullopt;
    return it->get<std::int64_t>();
}
} // namespace

void DashboardTab::_showDashboard(const HardwareMetrics& m)
{
    const CpuMetrics& cpu = m.cpu();
    const MemoryMetrics& mem = m.memory();
    const GpuMetrics& gpu = m.gpu();
    const NetworkMetrics& net = m.network();
    // A frame only says how many per-core entries it carried; the machine's own counts win.
    const std::int64_t cores = reportedCount(m_info, "cpu_cores").value_or(cpu.coreCount());
    const std::int64_t threads = reportedCount(m_info, "cpu_threads").value_or(cpu.threadCount());

    m_cards[0]->setValues(
        fixed(cpu.usagePercent(), 1) + u'%', cpu.model(), usageColor(cpu.usagePercent()),
        {{QStringLiteral("Temperature"), fixed(cpu.temperature(), 1) + QStringLiteral("°C"),
          temperatureColor(cpu.temperature())},
         {QStringLiteral("Cores"),
          QString::number(cores) + QStringLiteral(" cores / ") + QString::number(threads) + QStringLiteral(" threads"),
          std::nullopt}});
    m_cards[1]->setValues(
        fixed(mem.usagePercent(), 1) + u'%',
        fixed(mem.usedGb(), 1) + QStringLiteral(" / ") + fixed(mem.totalGb(), 1) + QStringLiteral(" GB"),
        usageColor(mem.usagePercent()),
        {{QStringLiteral("Used"), fixed(mem.usedGb(), 2) + QStringLiteral(" GB"), std::nullopt},
         {QStringLiteral("Available"), fixed(mem.availableGb(), 2) + QStringLiteral(" GB"), std::nullopt}});
    m_cards[2]->setValues(
        fixed(gpu.usagePercent(), 1) + u'%', gpu.model(), usageColor(gpu.usagePercent()),
        {{QStringLiteral("Temperature"), fixed(gpu.temperature(), 1) + QStringLiteral("°C"),
          temperatureColor(gpu.temperature())},
         {QStringLiteral("VRAM"),
          fixed(gpu.vramUsedGb(), 1) + QStringLiteral(" / ") + fixed(gpu.vramTotalGb(), 1) + QStringLiteral(" GB"),
          std::nullopt},
         {QStringLiteral("Power"), fixed(gpu.powerWatts(), 0) + QStringLiteral(" W"), std::nullopt}});
    m_cards[3]->setValues(fixed(net.rxMbps(), 1) + QStringLiteral(" Mbps"), net.interfaceName(), kNavy,
                          {{QStringLiteral("Download"), fixed(net.rxMbps(), 2) + QStringLiteral(" Mbps"), kGreen},
                           {QStringLiteral("Upload"), fixed(net.txMbps(), 2) + QStringLiteral(" Mbps"), kOrange},
                           {QStringLiteral("IP Address"), net.ipAddress(), std::nullopt}});

    m_temperatures->setTemperatures(m.temperatures());

    if (m_chartsVersion != m_historyVersion) {
        m_chartsVersion = m_historyVersion;
        m_chartsGroup->setTitle(QStringLiteral("Performance History (Last ") +
                                QString::number(m_history.cpuUsage.size()) + QStringLiteral(" samples)"));
        m_charts[0]->setData(m_history.cpuUsage);
        m_charts[1]->setData(m_history.memoryUsage);
        m_charts[2]->setData(m_history.gpuUsage);
        m_network->setSeries(
            {{QStringLiteral("RX"), m_history.networkRx}, {QStringLiteral("TX"), m_history.networkTx}});
        m_charts[3]->setData(m_history.cpuTemperature);
    }
}

void DashboardTab::resizeEvent(QResizeEvent* event)
{
    ConsumerWidget::resizeEvent(event);
    m_grid->setColumns(width() > kFourColumnWidth ? 4 : 2);
}

DashboardTab::Body DashboardTab::body() const
{
    if (m_body->currentWidget() == m_error)
        return Body::error;
    if (m_body->currentWidget() == m_dashboard)
        return Body::dashboard;
    return Body::loading;
}

bool DashboardTab::hasStatusBar() const
{
    return m_statusBar->isVisibleTo(this);
}

QString DashboardTab::statusText() const
{
    return m_statusBar->text();
}

QColor DashboardTab::statusColour() const
{
    return m_statusBar->colour();
}

QString DashboardTab::errorText() const
{
    return m_error->detail();
}

int DashboardTab::gridColumns() const
{
    return m_grid->columns();
}

MetricCard* DashboardTab::card(const QString& title) const
{
    for (MetricCard* c : m_cards)
        if (c->title() == title)
            return c;
    return nullptr;
}

QString DashboardTab::chartsTitle() const
{
    return m_chartsGroup->title();
}

} // namespace korvane
