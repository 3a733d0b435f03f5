#pragma once

#include "admin/brain_pc/hardware_metrics.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

class QLabel;
class QStackedLayout;
struct QCPRange;

namespace korvane {

class Win98Panel;
namespace chart_detail {
class ChartPlot;
class SmoothGraph;
} // namespace chart_detail

// One metric series as a filled curve in a sunken panel: x by position (0 .. n-1), y from 0 to
// the fixed maximum or to _getMaxY. An empty series shows "No data available for <title>".
// It draws what it is given; setData replaces the series.
class MetricsChartWidget : public QWidget {
    Q_OBJECT
public:
    MetricsChartWidget(const QString& title, QList<MetricsDataPoint> data, const QString& unit, const QColor& colour,
                       std::optional<double> fixedMax = std::nullopt, QWidget* parent = nullptr);

    const QString& title() const { return m_title; }
    const QList<MetricsDataPoint>& data() const { return m_data; }
    const QString& unit() const { return m_unit; }
    QColor colour() const { return m_colour; }
    std::optional<double> fixedMax() const { return m_fixedMax; }
    void setData(QList<MetricsDataPoint> data);

    // The largest value times 1.2, rounded up to a whole number (45.3 gives 55).
    static double _getMaxY(const QList<MetricsDataPoint>& data);
    double _getMaxY() const { return _getMaxY(m_data); }

    // Two lines: the hour without padding and the minute ("9:05"), then the value with one
    // decimal and the unit ("45.3%").
    static QString tooltipText(const MetricsDataPoint& point, const QString& unit);

    // What is drawn, for tests and tooling.
    bool showsEmptyState() const;
    QString emptyStateText() const;
    std::pair<double, double> xRange() const; // logical, before widening an empty range
    std::pair<double, double> yRange() const;
    std::optional<double> horizontalGridStep() const;  // one fifth of a fixed maximum
    std::optional<double> bottomLabelInterval() const; // n / 6 from 11 points on
    QString bottomLabel(double position) const;
    QString leftLabel(double value) const;
    chart_detail::ChartPlot* plot() const { return m_plot; }

private:
    void build();

    QString m_title;
    QList<MetricsDataPoint> m_data;
    QString m_unit;
    QColor m_colour;
    std::optional<double> m_fixedMax;
    std::pair<double, double> m_x{0, 0};
    std::pair<double, double> m_y{0, 0};

    QStackedLayout* m_stack = nullptr;
    Win98Panel* m_emptyPanel = nullptr;
    QLabel* m_emptyText = nullptr;
    Win98Panel* m_chartPanel = nullptr;
    chart_detail::ChartPlot* m_plot = nullptr;
    chart_detail::SmoothGraph* m_graph = nullptr;
};

} // namespace korvane
