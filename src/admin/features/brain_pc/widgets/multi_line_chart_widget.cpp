#include "admin/features/brain_pc/widgets/multi_line_chart_widget.h"
#include "admin/ui/theme/theme_colours.h"

#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/ui/theme/win98_panel.h"
#include "admin/ui/widgets/page_widgets.h"
#include "admin/features/brain_pc/widgets/brain_pc_parts.h"
#include "admin/features/brain_pc/widgets/chart_plot.h"
#include "core/foundation/number_format.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <cmath>

namespace korvane {

using namespace theme_colours;

using chart_detail::ChartPlot;
using chart_detail::SmoothGraph;

namespace {

QWidget* legendEntry(const QString& name, const QColor& colour)
{
    auto* entry = new QWidget;
    entry->setObjectName(QStringLiteral("legendEntry"));
    auto* row = new QHBoxLayout(entry);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    QWidget* bar = makeDivider(colour, 3);
    bar->setObjectName(QStringLiteral("legendBar"));
    bar->setFixedWidth(16);
    row->addWidget(bar, 0, Qt::AlignVCenter);
    row->addWidget(brainLabel(name, 10, 400, kBlack));
    return entry;
}
} // namespace

QColor MultiLineChartWidget::paletteColour(int index)
{
    static const QRgb palette[] = {Win98AdminTheme::errorRed, Win98AdminTheme::warning, Win98AdminTheme::success,
                                   Win98AdminTheme::navy, Win98AdminTheme::info};
    return QColor(palette[((index % 5) + 5) % 5]);
}

MultiLineChartWidget::MultiLineChartWidget(const QString& title, NamedSeries series, const QString& unit,
                                           QWidget* parent)
    : QWidget(parent), m_title(title), m_series(std::move(series)), m_unit(unit)
{
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);

    auto* emptyContent = new QWidget;
    auto* emptyColumn = new QVBoxLayout(emptyContent);
    emptyColumn->setContentsMargins(0, 0, 0, 0);
    m_emptyText = brainLabel(QStringLiteral("No data available for ") + m_title, 12, 400, kGrey);
    m_emptyText->setAlignment(Qt::AlignCenter);
    m_emptyText->setWordWrap(true);
    emptyColumn->addWidget(m_emptyText, 1);
    m_emptyPanel = new Win98Panel(emptyContent);
    m_stack->addWidget(m_emptyPanel);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->addWidget(brainLabel(m_title, 12, 700, kBlack));
    header->addStretch(1);
    m_legend = new QHBoxLayout;
    m_legend->setContentsMargins(0, 0, 0, 0);
    m_legend->setSpacing(12);
    header->addLayout(m_legend);
    column->addLayout(header);
    m_plot = new ChartPlot;
    column->addWidget(m_plot, 1);
    m_chartPanel = new Win98Panel(content);
    m_stack->addWidget(m_chartPanel);

    m_plot->positionTicker()->blank = true;
    m_plot->setValueUnit(m_unit, 100);
    m_plot->yAxis->setRange(0, 100);
    m_plot->setHitTest([this](const QPointF& pixel) -> std::optional<std::pair<QPointF, QString>> {
        const double key = m_plot->xAxis->pixelToCoord(pixel.x());
        const qsizetype index = qsizetype(std::llround(key));
        QStringList lines;
        std::optional<QPointF> anchor;
        for (const auto& [name, points] : m_series) {
            if (index < 0 || index >= points.size())
                continue;
            const QPointF at(m_plot->xAxis->coordToPixel(double(index)),
                             m_plot->yAxis->coordToPixel(points[index].value()));
            if (std::abs(at.x() - pixel.x()) > chart_detail::kTouchThreshold)
                continue;
            lines << name + QStringLiteral(": ") + formatDouble(points[index].value());
            if (!anchor || at.y() < anchor->y())
                anchor = at;
        }
        if (!anchor)
            return std::nullopt;
        return std::pair{*anchor, lines.join(QLatin1Char('\n'))};
    });
    build();
}

void MultiLineChartWidget::setSeries(NamedSeries series)
{
    m_series = std::move(series);
    build();
}

void MultiLineChartWidget::rebuildLegend()
{
    QStringList names;
    for (const auto& s : m_series)
        names << s.first;
    if (names == m_legendNames)
        return;
    m_legendNames = names;
    clearLayout(m_legend);
    for (int i = 0; i < names.size(); ++i)
        m_legend->addWidget(legendEntry(names[i], paletteColour(i)));
}

void MultiLineChartWidget::build()
{
    bool anyPoint = false;
    for (const auto& s : m_series)
        anyPoint = anyPoint || !s.second.isEmpty();
    if (!anyPoint) {
        m_plot->hideTooltip();
        m_stack->setCurrentWidget(m_emptyPanel);
        return;
    }
    rebuildLegend();

    while (m_graphs.size() < m_series.size()) {
        auto* graph = new SmoothGraph(m_plot->xAxis, m_plot->yAxis);
        QPen pen(paletteColour(int(m_graphs.size())), 2);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        graph->setPen(pen);
        graph->setBrush(Qt::NoBrush);
        m_graphs.append(graph);
    }
    while (m_graphs.size() > m_series.size())
        m_plot->removeGraph(m_graphs.takeLast());

    qsizetype longest = 0;
    for (qsizetype s = 0; s < m_series.size(); ++s) {
        const QList<MetricsDataPoint>& points = m_series[s].second;
        longest = std::max(longest, points.size());
        QVector<double> keys(points.size()), values(points.size());
        for (qsizetype i = 0; i < points.size(); ++i) {
            keys[i] = double(i);
            values[i] = points[i].value();
        }
        m_graphs[s]->setData(keys, values, true);
    }
    m_x = {0, double(longest - 1)};
    m_plot->xAxis->setRange(ChartPlot::drawableRange(m_x.first, m_x.second));
    if (!m_plot->tooltipText().isEmpty())
        m_plot->hideTooltip();
    m_plot->requestReplot();
    // Shown once the data is in: a plot shown for the first time draws it in its first replot.
    m_stack->setCurrentWidget(m_chartPanel);
}

bool MultiLineChartWidget::showsEmptyState() const
{
    return m_stack->currentWidget() == m_emptyPanel;
}

QString MultiLineChartWidget::emptyStateText() const
{
    return m_emptyText->text();
}

std::pair<double, double> MultiLineChartWidget::xRange() const
{
    return m_x;
}

QList<std::pair<QString, QColor>> MultiLineChartWidget::legend() const
{
    QList<std::pair<QString, QColor>> out;
    for (int i = 0; i < m_legendNames.size(); ++i)
        out.append(std::pair{m_legendNames[i], paletteColour(i)});
    return out;
}

QList<QColor> MultiLineChartWidget::drawnLineColours() const
{
    QList<QColor> out;
    for (const SmoothGraph* g : m_graphs)
        if (!g->data()->isEmpty())
            out.append(g->pen().color());
    return out;
}

QString MultiLineChartWidget::bottomLabel(double position) const
{
    return m_plot->positionTicker()->blank ? QString() : chart_detail::PositionTicker::label(position, {});
}

} // namespace korvane
