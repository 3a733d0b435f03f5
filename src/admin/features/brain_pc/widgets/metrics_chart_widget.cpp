#include "admin/features/brain_pc/widgets/metrics_chart_widget.h"
#include "admin/ui/theme/theme_colours.h"

#include "admin/ui/theme/material_icons.h"
#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/ui/theme/win98_panel.h"
#include "admin/ui/widgets/page_widgets.h"
#include "admin/features/brain_pc/widgets/brain_pc_parts.h"
#include "admin/features/brain_pc/widgets/chart_plot.h"
#include "admin/features/brain_pc/widgets/metric_colors.h"
#include "core/foundation/number_format.h"

#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <cmath>

namespace korvane {

using namespace theme_colours;

using chart_detail::ChartPlot;
using chart_detail::SmoothGraph;

namespace {

Win98Panel* emptyPanel(const QString& icon, QLabel*& text)
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addStretch(1);
    if (!icon.isEmpty())
        column->addWidget(makeIconLabel(icon, 48, kGrey), 0, Qt::AlignHCenter);
    text = brainLabel(QString(), 12, 400, kGrey);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    column->addWidget(text);
    column->addStretch(1);
    return new Win98Panel(content);
}
} // namespace

MetricsChartWidget::MetricsChartWidget(const QString& title, QList<MetricsDataPoint> data, const QString& unit,
                                       const QColor& colour, std::optional<double> fixedMax, QWidget* parent)
    : QWidget(parent), m_title(title), m_data(std::move(data)), m_unit(unit), m_colour(colour), m_fixedMax(fixedMax)
{
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);

    m_emptyPanel = emptyPanel(QStringLiteral("show_chart"), m_emptyText);
    m_emptyText->setText(QStringLiteral("No data available for ") + m_title);
    m_stack->addWidget(m_emptyPanel);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(brainLabel(m_title, 12, 700, QColor(Win98AdminTheme::black)));
    m_plot = new ChartPlot;
    column->addWidget(m_plot, 1);
    m_chartPanel = new Win98Panel(content);
    m_stack->addWidget(m_chartPanel);

    m_graph = new SmoothGraph(m_plot->xAxis, m_plot->yAxis);
    QPen pen(m_colour, 2);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    m_graph->setPen(pen);
    m_graph->setBrush(withOpacity(m_colour, 0.2));

    m_plot->setValueUnit(m_unit, 100);
    m_plot->setHitTest([this](const QPointF& pixel) -> std::optional<std::pair<QPointF, QString>> {
        if (m_data.isEmpty())
            return std::nullopt;
        const double key = m_plot->xAxis->pixelToCoord(pixel.x());
        const qsizetype index = std::clamp<qsizetype>(qsizetype(std::llround(key)), 0, m_data.size() - 1);
        const QPointF at(m_plot->xAxis->coordToPixel(double(index)),
                         m_plot->yAxis->coordToPixel(m_data[index].value()));
        if (std::abs(at.x() - pixel.x()) > chart_detail::kTouchThreshold)
            return std::nullopt;
        return std::pair{at, tooltipText(m_data[index], m_unit)};
    });
    build();
}

void MetricsChartWidget::setData(QList<MetricsDataPoint> data)
{
    m_data = std::move(data);
    build();
}

double MetricsChartWidget::_getMaxY(const QList<MetricsDataPoint>& data)
{
    if (data.isEmpty())
        return 0;
    double largest = data.first().value();
    for (const MetricsDataPoint& p : data)
        largest = std::max(largest, p.value());
    return std::ceil(largest * 1.2);
}

QString MetricsChartWidget::tooltipText(const MetricsDataPoint& point, const QString& unit)
{
    const DateTime& t = point.timestamp();
    return QString::number(t.hour()) + QLatin1Char(':') +
           QStringLiteral("%1").arg(t.minute(), 2, 10, QLatin1Char('0')) + QLatin1Char('\n') +
           formatFixed(point.value(), 1) + unit;
}

void MetricsChartWidget::build()
{
    if (m_data.isEmpty()) {
        m_plot->hideTooltip();
        m_stack->setCurrentWidget(m_emptyPanel);
        return;
    }
    const qsizetype n = m_data.size();
    QVector<double> keys(n), values(n);
    QList<DateTime> times;
    times.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        keys[i] = double(i);
        values[i] = m_data[i].value();
        times.append(m_data[i].timestamp());
    }
    m_graph->setData(keys, values, true);

    m_x = {0, double(n - 1)};
    const double top = m_fixedMax ? *m_fixedMax : _getMaxY();
    m_y = {0, top};
    m_plot->xAxis->setRange(ChartPlot::drawableRange(m_x.first, m_x.second));
    m_plot->yAxis->setRange(ChartPlot::drawableRange(m_y.first, m_y.second));

    // The strip fits the top label of a computed axis, which may be any size.
    m_plot->setValueUnit(m_unit, top);
    auto valueTicker = m_plot->valueTicker();
    valueTicker->step = horizontalGridStep();
    valueTicker->onlyZero = top == 0;
    auto positions = m_plot->positionTicker();
    positions->times = std::move(times);
    positions->interval = bottomLabelInterval();

    if (!m_plot->tooltipText().isEmpty())
        m_plot->hideTooltip();
    m_plot->requestReplot();
    // Shown once the data is in: a plot shown for the first time draws it in its first replot.
    m_stack->setCurrentWidget(m_chartPanel);
}

bool MetricsChartWidget::showsEmptyState() const
{
    return m_stack->currentWidget() == m_emptyPanel;
}

QString MetricsChartWidget::emptyStateText() const
{
    return m_emptyText->text();
}

std::pair<double, double> MetricsChartWidget::xRange() const
{
    return m_x;
}

std::pair<double, double> MetricsChartWidget::yRange() const
{
    return m_y;
}

std::optional<double> MetricsChartWidget::horizontalGridStep() const
{
    if (m_fixedMax && *m_fixedMax > 0)
        return *m_fixedMax / 5;
    return std::nullopt;
}

std::optional<double> MetricsChartWidget::bottomLabelInterval() const
{
    if (m_data.size() >= 11)
        return double(m_data.size()) / 6.0;
    return std::nullopt;
}

QString MetricsChartWidget::bottomLabel(double position) const
{
    return chart_detail::PositionTicker::label(position, m_plot->positionTicker()->times);
}

QString MetricsChartWidget::leftLabel(double value) const
{
    return chart_detail::ValueTicker::label(value, m_unit);
}

} // namespace korvane
