#pragma once

#include "admin/brain_pc/hardware_metrics.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>
#include <utility>

class QHBoxLayout;
class QLabel;
class QStackedLayout;

namespace korvane {

class Win98Panel;
namespace chart_detail {
class ChartPlot;
class SmoothGraph;
} // namespace chart_detail

// Named series, in the order that decides colours and legend entries.
using NamedSeries = QList<std::pair<QString, QList<MetricsDataPoint>>>;

// Several named series as plain curves against a fixed 0-to-100 axis, with a legend beside the
// title. Series i takes palette colour i mod 5; an empty series keeps its legend entry.
class MultiLineChartWidget : public QWidget {
    Q_OBJECT
public:
    MultiLineChartWidget(const QString& title, NamedSeries series, const QString& unit, QWidget* parent = nullptr);

    // red, orange, green, navy, blue
    static QColor paletteColour(int index);

    const QString& title() const { return m_title; }
    const NamedSeries& series() const { return m_series; }
    const QString& unit() const { return m_unit; }
    void setSeries(NamedSeries series);

    bool showsEmptyState() const;
    QString emptyStateText() const;
    std::pair<double, double> xRange() const;
    std::pair<double, double> yRange() const { return {0, 100}; }
    // Legend entries as drawn: name and bar colour.
    QList<std::pair<QString, QColor>> legend() const;
    // Curves drawn (series with points), with their colours.
    QList<QColor> drawnLineColours() const;
    QString bottomLabel(double position) const;
    chart_detail::ChartPlot* plot() const { return m_plot; }

private:
    void build();
    void rebuildLegend();

    QString m_title;
    NamedSeries m_series;
    QString m_unit;
    std::pair<double, double> m_x{0, 0};

    QStackedLayout* m_stack = nullptr;
    Win98Panel* m_emptyPanel = nullptr;
    QLabel* m_emptyText = nullptr;
    Win98Panel* m_chartPanel = nullptr;
    QHBoxLayout* m_legend = nullptr;
    QStringList m_legendNames;
    chart_detail::ChartPlot* m_plot = nullptr;
    QList<chart_detail::SmoothGraph*> m_graphs;
};

} // namespace korvane
