#pragma once

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QWidget>

namespace korvane {

// The analytics line chart: the area below the points in navy at 20 %, a 2-pixel navy line and
// a navy dot at every point; the largest value a tenth of the height below the top, the
// bottom edge standing for 0. No axes, labels, grid or tooltips.
class _SimpleChartPainter {
public:
    explicit _SimpleChartPainter(QList<int> values) : m_values(std::move(values)) {}
    const QList<int>& values() const { return m_values; }
    // The points on a canvas of the given size.
    QList<QPointF> points(const QSizeF& size) const;
    void paint(class QPainter& painter, const QSizeF& size) const;

private:
    QList<int> m_values;
};

class SimpleChart : public QWidget {
    Q_OBJECT
public:
    explicit SimpleChart(_SimpleChartPainter painter, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    _SimpleChartPainter m_painter;
};

} // namespace korvane
