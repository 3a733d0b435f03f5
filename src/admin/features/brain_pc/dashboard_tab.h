#pragma once

#include "admin/ui/consumer/consumer_widget.h"
#include "admin/brain_pc/hardware_metrics.h"
#include "admin/services/brain_api_service.h"
#include "core/foundation/json.h"
#include "core/state/async_value.h"

#include <QList>
#include <QString>

class QLabel;
class QStackedWidget;

namespace korvane {

class LoadingView;
class MessageView;
class MetricCard;
class MetricsChartWidget;
class MultiLineChartWidget;
class StatusDot;
class TemperaturePanel;
class Win98GroupBox;

namespace dashboard_detail {
class ConnectionStatusBar;
class MetricsGrid;
} // namespace dashboard_detail

// The recorded series of the System Monitor, oldest first, at most 288 points each.
struct MetricsSeries {
    QList<MetricsDataPoint> cpuUsage;
    QList<MetricsDataPoint> memoryUsage;
    QList<MetricsDataPoint> gpuUsage;
    QList<MetricsDataPoint> cpuTemperature;
    QList<MetricsDataPoint> networkRx;
    QList<MetricsDataPoint> networkTx;
};

// "System Monitor": the connection status bar, four metric cards, the temperature panel and
// five charts of the samples received since the tab was made. Every sample the metrics stream
// delivers while the tab exists is recorded once, whichever tab is visible.
class DashboardTab : public ConsumerWidget {
    Q_OBJECT
public:
    static constexpr int kMaxPoints = 288;
    // Above this tab width the cards sit four abreast, else two.
    static constexpr int kFourColumnWidth = 1200;

    explicit DashboardTab(ProviderContainer& container, QWidget* parent = nullptr);
    ~DashboardTab() override;

    const MetricsSeries& history() const { return m_history; }

    // Appends point to series, dropping the oldest point past the cap.
    static void _addToHistory(QList<MetricsDataPoint>& series, MetricsDataPoint point);
    void _updateHistory(const HardwareMetrics& sample);

    // What is shown, for tests and the benchmark.
    enum class Body { loading, error, dashboard };
    Body body() const;
    bool hasStatusBar() const;
    QString statusText() const;
    QColor statusColour() const;
    QString errorText() const;
    int gridColumns() const;
    MetricCard* card(const QString& title) const;
    TemperaturePanel* temperaturePanel() const { return m_temperatures; }
    QString chartsTitle() const;
    QList<MetricsChartWidget*> charts() const { return m_charts; }
    MultiLineChartWidget* networkChart() const { return m_network; }
    MessageView* errorView() const { return m_error; }

protected:
    void build() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* _buildConnectionStatus();
    QWidget* _buildDashboard();
    QWidget* _buildMetricsGrid();
    QWidget* _buildChartsSection();
    QWidget* _buildError();
    void _showConnectionStatus(const state::AsyncValue<BrainConnectionState>& state);
    void _showDashboard(const HardwareMetrics& sample);
    void _retryConnection();

    MetricsSeries m_history;
    int m_historyVersion = 0;
    int m_chartsVersion = -1;
    state::AsyncValue<HardwareMetrics> m_shown; // keeps the sample on screen alive for identity checks
    state::AsyncValue<Json> m_info;             // the system information, for the machine's core counts

    dashboard_detail::ConnectionStatusBar* m_statusBar = nullptr;
    QStackedWidget* m_body = nullptr;
    LoadingView* m_loading = nullptr;
    MessageView* m_error = nullptr;
    QWidget* m_dashboard = nullptr;
    dashboard_detail::MetricsGrid* m_grid = nullptr;
    QList<MetricCard*> m_cards;
    TemperaturePanel* m_temperatures = nullptr;
    Win98GroupBox* m_chartsGroup = nullptr;
    QList<MetricsChartWidget*> m_charts; // CPU, memory, GPU, CPU temperature
    MultiLineChartWidget* m_network = nullptr;
};

} // namespace korvane
