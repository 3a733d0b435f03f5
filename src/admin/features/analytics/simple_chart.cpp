#include "admin/features/analytics/simple_chart.h"
#include "admin/ui/theme/win98_admin_theme.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace korvane {

QList<QPointF> _SimpleChartPainter::points(const QSizeF& size) const
{
    QList<QPointF> out;
    if (m_values.isEmpty())
        return out;
    const double maxValue = *std::max_element(m_values.begin(), m_values.end());
    const double w = size.width();
    const double h = size.height();
    const double step = m_values.size() > 1 ? w / double(m_values.size() - 1) : 0.0;
    for (int i = 0; i < m_values.size(); ++i) {
        const double y = maxValue > 0 ? h - (m_values[i] / maxValue) * h * 0.9 : h;
        out << QPointF(i * step, y);
    }
    return out;
}

void _SimpleChartPainter::paint(QPainter& painter, const QSizeF& size) const
{
    const QList<QPointF> pts = points(size);
    if (pts.isEmpty())
        return;
    const QColor navy(Win98AdminTheme::navy);
    painter.setRenderHint(QPainter::Antialiasing);

    QPainterPath area;
    area.moveTo(0, size.height());
    for (const QPointF& p : pts)
        area.lineTo(p);
    area.lineTo(size.width(), size.height());
    area.closeSubpath();
    QColor fill = navy;
    fill.setAlphaF(0.2);
    painter.fillPath(area, fill);

    QPainterPath line;
    line.moveTo(pts.first());
    for (int i = 1; i < pts.size(); ++i)
        line.lineTo(pts[i]);
    painter.strokePath(line, QPen(navy, 2));

    painter.setPen(Qt::NoPen);
    painter.setBrush(navy);
    for (const QPointF& p : pts)
        painter.drawEllipse(p, 4, 4);
}

SimpleChart::SimpleChart(_SimpleChartPainter painter, QWidget* parent) : QWidget(parent), m_painter(std::move(painter))
{
    setFixedHeight(200);
    setObjectName(QStringLiteral("activityChart"));
}

void SimpleChart::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    m_painter.paint(p, size());
}

} // namespace korvane
