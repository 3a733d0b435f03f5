#pragma once

#include "core/foundation/date_time.h"

#include <QColor>
#include <QList>
#include <QPolygonF>
#include <QVector>
#include <functional>
#include <optional>
#include <qcustomplot.h>

namespace korvane::chart_detail {

// Line curvature of every metric chart.
constexpr double kCurveSmoothness = 0.35;
// The label strips: left axis 40 pixels wide, bottom axis 30 pixels high.
constexpr int kLeftStrip = 40;
constexpr int kBottomStrip = 30;
// How far (pixels, along x) the pointer may be from a point for its tooltip.
constexpr double kTouchThreshold = 10.0;

// A curve through points: cubic segments whose control points lie a share (smoothness) of the
// way towards the neighbours, so the curve passes through every point. Given flattened into a
// polyline of pieces about 3 pixels long.
QPolygonF smoothCurve(const QVector<QPointF>& points, double smoothness = kCurveSmoothness);

// Fills the area between a curve whose x never decreases and the horizontal line at baseY as an
// aliased polygon fill covers it (the pixels whose centres lie inside), one device pixel column
// at a time: an image of the columns blended in one call. A dense curve's jagged top costs a
// polygon fill thousands of short spans; here it costs one value a column. Draws nothing and
// returns false unless the curve has more than two points a column, the painter does not
// antialias and maps by scale and shift only, and the colour is solid: the polygon is for those.
bool fillBelowDenseCurve(QPainter* painter, const QPolygonF& curve, double baseY, const QColor& colour);

// A graph drawn as a smoothed curve, its fill following the same curve down to the key axis.
class SmoothGraph : public QCPGraph {
    Q_OBJECT
public:
    SmoothGraph(QCPAxis* keyAxis, QCPAxis* valueAxis);

protected:
    void drawLinePlot(QCPPainter* painter, const QVector<QPointF>& lines) const override;
    void drawFill(QCPPainter* painter, QVector<QPointF>* lines) const override;

private:
    QVector<QPolygonF> curves(const QVector<QPointF>& lines) const;
};

// Left-axis labels: the value cut to a whole number, then the unit (from 1e15 on in exponent
// form, 1.2e+20). An optional fixed step sets the grid spacing; a single tick at 0 stands in for
// an empty value range.
class ValueTicker : public QCPAxisTicker {
public:
    static constexpr double kLongestWholeLabel = 1e15;

    QString unit;
    std::optional<double> step;
    bool onlyZero = false;

    static QString label(double value, const QString& unit);

protected:
    double getTickStep(const QCPRange& range) override;
    int getSubTickCount(double tickStep) override;
    QString getTickLabel(double tick, const QLocale& locale, QChar formatChar, int precision) override;
    QVector<double> createTickVector(double tickStep, const QCPRange& range) override;
};

// Bottom-axis labels by position: the time (hh:mm) of the point at the position cut to a whole
// number, empty outside the series. With an interval, a label every interval positions from 0.
class PositionTicker : public QCPAxisTicker {
public:
    QList<DateTime> times;
    std::optional<double> interval;
    bool blank = false; // every label empty

    static QString label(double position, const QList<DateTime>& times);

protected:
    int getSubTickCount(double tickStep) override;
    QString getTickLabel(double tick, const QLocale& locale, QChar formatChar, int precision) override;
    QVector<double> createTickVector(double tickStep, const QCPRange& range) override;
};

// The plot area shared by both charts: grey 30 % grid both ways, a grey border on the left and
// bottom only, the two label strips, and a tooltip shown while the pointer is over a point.
class ChartPlot : public QCustomPlot {
    Q_OBJECT
public:
    // For a pointer position (pixels): where the tooltip points (pixels) and its text, or none.
    using HitTest = std::function<std::optional<std::pair<QPointF, QString>>(const QPointF&)>;

    explicit ChartPlot(QWidget* parent = nullptr);

    QSharedPointer<ValueTicker> valueTicker() const { return m_valueTicker; }
    // The unit of the left labels. The label of largest stays on one line: the left strip widens
    // when it does not fit.
    void setValueUnit(const QString& unit, double largest);
    int leftStripWidth() const;
    QSharedPointer<PositionTicker> positionTicker() const { return m_positionTicker; }
    void setHitTest(HitTest hitTest) { m_hitTest = std::move(hitTest); }

    // Shows the tooltip for a pointer at pixel (as a hover there does); false when no point is near.
    bool hoverAt(const QPointF& pixel);
    void hideTooltip();
    // Redraws on the next turn of the event loop; a hidden plot waits until it is shown.
    void requestReplot();
    // Draws the current data into the plot's buffer now, at its current size, shown or not: a
    // plot shown later at that size paints from the buffer. A replot already queued stands.
    void drawNow();
    // The tooltip's text while shown, else empty.
    QString tooltipText() const;

    // Applies a logical range, widening an empty one so the kit can draw it (points stay at the
    // lower edge), and keeping it within the kit's limits (it refuses a range of 1e250 or more,
    // and an endless one).
    static QCPRange drawableRange(double lower, double upper);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QSharedPointer<ValueTicker> m_valueTicker;
    QSharedPointer<PositionTicker> m_positionTicker;
    QCPItemText* m_tooltip = nullptr;
    HitTest m_hitTest;
    bool m_stale = false;
    bool m_resizePending = false;
};

} // namespace korvane::chart_detail
