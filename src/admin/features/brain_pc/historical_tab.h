#pragma once

#include "admin/ui/consumer/consumer_widget.h"
#include "admin/features/brain_pc/providers/brain_date_time_range.h"
#include "admin/brain_pc/hardware_metrics.h"
#include "core/state/async_value.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <chrono>

class QLabel;
class QStackedWidget;
class QTimer;

namespace korvane {

class LoadingView;
class MessageView;
class MetricsChartWidget;
class MultiLineChartWidget;
class Win98Button;

// One of the fixed windows the history can be shown for.
struct TimeRangeOption {
    QString label;
    std::chrono::seconds length;
};

// "Historical Data": the server's metric history for a window picked from five ranges. The tab
// starts on the last 24 hours counted from its creation; a window stays fixed once chosen, and
// Refresh and Retry fetch the same window again.
class HistoricalTab : public ConsumerWidget {
    Q_OBJECT
public:
    explicit HistoricalTab(ProviderContainer& container, QWidget* parent = nullptr);

    static const QList<TimeRangeOption>& rangeOptions();
    // "2026-06-07 09:05" in the value's own zone.
    static QString _formatDateTime(const DateTime& time);

    const BrainDateTimeRange& selectedWindow() const { return m_range; }
    // As a click on the option button with that label does.
    void selectRange(const QString& label);
    void refresh();

    enum class Body { loading, error, history };
    Body body() const;
    QString errorText() const;
    QString startText() const;
    QString endText() const;
    QString infoText() const;
    QList<Win98Button*> rangeButtons() const { return m_rangeButtons; }
    QList<MetricsChartWidget*> charts() const { return m_charts; }
    MultiLineChartWidget* networkChart() const { return m_network; }
    Win98Button* exportButton() const { return m_export; }

    QDialog* _showExportDialog();

protected:
    void build() override;

private:
    QWidget* _buildRangePicker();
    QWidget* _buildHistoryView();
    QWidget* _buildError();
    // A new history goes onto the charts one chart a turn of the event loop (a week's chart
    // takes several milliseconds to draw); the body shows it once the last one is drawn.
    void _showHistory();
    void _showNextChart();
    void _stopShowingHistory();
    bool _isShowingHistory() const { return m_nextChart >= 0; }

    BrainDateTimeRange m_range;
    // The result on screen, or being put there.
    state::AsyncValue<MetricsHistory> m_shown;
    int m_nextChart = -1; // while a history goes onto the charts: the next one
    QTimer* m_chartStep = nullptr;
    QList<Win98Button*> m_rangeButtons;
    QLabel* m_start = nullptr;
    QLabel* m_end = nullptr;
    QStackedWidget* m_body = nullptr;
    LoadingView* m_loading = nullptr;
    MessageView* m_error = nullptr;
    QWidget* m_history = nullptr;
    QLabel* m_info = nullptr;
    QList<MetricsChartWidget*> m_charts; // CPU, memory, GPU, temperature
    MultiLineChartWidget* m_network = nullptr;
    Win98Button* m_export = nullptr;
};

} // namespace korvane
