#include "admin/features/brain_pc/widgets/chart_plot.h"
#include "core/foundation/number_format.h"

#include "admin/ui/theme/win98_admin_theme.h"

#include <QImage>
#include <QMouseEvent>
#include <algorithm>
#include <cmath>

namespace korvane::chart_detail {

namespace {
const QColor kGridColour(128, 128, 128, 77); // grey 0xFF808080 at 30 %
const QColor kBorderColour(Win98AdminTheme::grey);
constexpr int kLabelPx = 10;

} // namespace

QPolygonF smoothCurve(const QVector<QPointF>& points, double smoothness)
{
    QPolygonF curve;
    if (points.isEmpty())
        return curve;
    curve.reserve(points.size() * 3);
    curve << points.first();
    QPointF carry(0, 0);
    const qsizetype n = points.size();
    for (qsizetype i = 1; i < n; ++i) {
        const QPointF& previous = points[i - 1];
        const QPointF& current = points[i];
        const QPointF& next = points[i + 1 < n ? i + 1 : i];
        const QPointF c1 = previous + carry;
        carry = (next - previous) / 2.0 * smoothness;
        const QPointF c2 = current - carry;
        // The control polygon's length bounds the curve's; a piece every 3 pixels looks smooth.
        const double length = QLineF(previous, c1).length() + QLineF(c1, c2).length() + QLineF(c2, current).length();
        // Bounded before the conversion: a length beyond int (or not a number) has no int value.
        const double wanted = length / 3.0 + 1;
        const int pieces = wanted >= 32 ? 32 : wanted >= 1 ? int(wanted) : 1;
        for (int j = 1; j < pieces; ++j) {
            const double t = double(j) / pieces;
            const double u = 1 - t;
            curve << u * u * u * previous + 3 * u * u * t * c1 + 3 * u * t * t * c2 + t * t * t * current;
        }
        curve << current;
    }
    return curve;
}

bool fillBelowDenseCurve(QPainter* painter, const QPolygonF& curve, double baseY, const QColor& colour)
{
    const qsizetype n = curve.size();
    const QTransform toDevice = painter->deviceTransform();
    // Clipped, as a plottable is to its axis rect: the clip bounds the image.
    if (n < 3 || painter->testRenderHint(QPainter::Antialiasing) || !painter->hasClipping() ||
        toDevice.type() > QTransform::TxScale || toDevice.m11() <= 0 || toDevice.m22() <= 0 || !std::isfinite(baseY))
        return false;
    const double sx = toDevice.m11(), sy = toDevice.m22(), dx = toDevice.dx(), dy = toDevice.dy();
    const double left = curve.first().x() * sx + dx;
    const double right = curve.last().x() * sx + dx;
    if (!(right - left >= 0) || double(n) <= 2 * (right - left) + 4)
        return false;
    for (qsizetype i = 0; i < n; ++i)
        if ((i > 0 && !(curve[i].x() >= curve[i - 1].x())) || !std::isfinite(curve[i].y()))
            return false;

    // The device pixels that can be drawn: the columns whose centres lie on the curve's span,
    // within the clip.
    const QRect clip = toDevice.mapRect(painter->clipBoundingRect()).toAlignedRect();
    // A span covers the pixels from its rounded start up to its rounded end, as the rasteriser's.
    auto rounded = [](double v) { return int(std::floor(std::clamp(v, -1e9, 1e9) + 0.5)); };
    QRect area(QPoint(rounded(left), clip.top()), QPoint(rounded(right) - 1, clip.bottom()));
    area &= clip;
    if (area.isEmpty())
        return true;

    QImage columns(area.size(), QImage::Format_ARGB32_Premultiplied);
    columns.fill(Qt::transparent);
    const QRgb ink = qPremultiply(colour.rgba());
    const double base = baseY * sy + dy;
    qsizetype j = 1;
    for (int c = area.left(); c <= area.right(); ++c) {
        // The curve at the column's centre.
        const double x = (c + 0.5 - dx) / sx;
        while (j < n - 1 && curve[j].x() < x)
            ++j;
        const QPointF& a = curve[j - 1];
        const QPointF& b = curve[j];
        const double t = b.x() > a.x() ? std::clamp((x - a.x()) / (b.x() - a.x()), 0.0, 1.0) : 1.0;
        const double y = (a.y() + t * (b.y() - a.y())) * sy + dy;
        // Rows whose centres lie between the curve and the base.
        const double top = std::min(y, base), bottom = std::max(y, base);
        const int from = std::max(area.top(), rounded(top));
        const int to = std::min(area.bottom(), rounded(bottom) - 1);
        for (int r = from; r <= to; ++r)
            reinterpret_cast<QRgb*>(columns.scanLine(r - area.top()))[c - area.left()] = ink;
    }
    painter->save();
    // Blended one to one onto the device's pixels.
    painter->setWorldTransform(QTransform::fromTranslate(-dx, -dy) * QTransform::fromScale(1 / sx, 1 / sy) *
                               painter->worldTransform());
    painter->drawImage(area.topLeft(), columns);
    painter->restore();
    return true;
}

// ------------------------------------------------------------------ SmoothGraph

SmoothGraph::SmoothGraph(QCPAxis* keyAxis, QCPAxis* valueAxis) : QCPGraph(keyAxis, valueAxis)
{
    setLineStyle(lsLine);
    setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssNone));
    // Every point shapes the curve; thinning would move it.
    setAdaptiveSampling(false);
    // The 2-pixel antialiased line covers the fill's edge; an aliased fill costs a fraction.
    setAntialiasedFill(false);
}

QVector<QPolygonF> SmoothGraph::curves(const QVector<QPointF>& lines) const
{
    // A value far outside the axis (1e20 on a 0-to-100 chart) lies some 1e18 pixels away; the
    // painter cannot rasterise such a polygon and drops it. Within a few plot sizes of the plot
    // the curve leaves the visible part as steeply as it would, so points are kept to that band.
    const QRectF plot = keyAxis()->axisRect()->rect();
    const QRectF band =
        plot.adjusted(-4 * plot.width() - 1, -4 * plot.height() - 1, 4 * plot.width() + 1, 4 * plot.height() + 1);
    QVector<QPolygonF> out;
    for (const QCPDataRange& range : getNonNanSegments(&lines, keyAxis()->orientation())) {
        QVector<QPointF> points = lines.mid(range.begin(), range.size());
        for (QPointF& p : points)
            p = QPointF(std::clamp(p.x(), band.left(), band.right()), std::clamp(p.y(), band.top(), band.bottom()));
        out.append(smoothCurve(points));
    }
    return out;
}

void SmoothGraph::drawLinePlot(QCPPainter* painter, const QVector<QPointF>& lines) const
{
    if (painter->pen().style() == Qt::NoPen || painter->pen().color().alpha() == 0)
        return;
    applyDefaultAntialiasingHint(painter);
    painter->setBrush(Qt::NoBrush);
    const QPen pen = painter->pen();
    // Separate short lines take the raster engine's fast path for wide pens, which a joined
    // curve does not; square caps close the joints. The curve's two ends get round caps.
    QPen inner = pen;
    inner.setCapStyle(Qt::SquareCap);
    QPen outer = pen;
    outer.setCapStyle(Qt::FlatCap);
    for (const QPolygonF& curve : curves(lines)) {
        const qsizetype n = curve.size();
        if (n < 2) {
            if (n == 1) {
                painter->setPen(Qt::NoPen);
                painter->setBrush(pen.color());
                painter->drawEllipse(curve.first(), pen.widthF() / 2, pen.widthF() / 2);
                painter->setBrush(Qt::NoBrush);
            }
            continue;
        }
        QVector<QLineF> pieces;
        pieces.reserve(n);
        for (qsizetype i = 2; i < n - 1; ++i)
            pieces.append(QLineF(curve[i - 1], curve[i]));
        painter->setPen(inner);
        painter->drawLines(pieces);
        painter->setPen(outer);
        painter->drawLine(QLineF(curve[0], curve[1]));
        if (n > 2)
            painter->drawLine(QLineF(curve[n - 2], curve[n - 1]));
        if (pen.capStyle() == Qt::RoundCap) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(pen.color());
            painter->drawEllipse(curve.first(), pen.widthF() / 2, pen.widthF() / 2);
            painter->drawEllipse(curve.last(), pen.widthF() / 2, pen.widthF() / 2);
            painter->setBrush(Qt::NoBrush);
        }
    }
    painter->setPen(pen);
}

void SmoothGraph::drawFill(QCPPainter* painter, QVector<QPointF>* lines) const
{
    if (painter->brush().style() == Qt::NoBrush || painter->brush().color().alpha() == 0)
        return;
    applyFillAntialiasingHint(painter);
    for (QPolygonF area : curves(*lines)) {
        const QPointF first = area.first();
        const QPointF last = area.last();
        const QPointF firstBase = getFillBasePoint(first);
        const QPointF lastBase = getFillBasePoint(last);
        const bool flatBase = keyAxis()->orientation() == Qt::Horizontal && firstBase.y() == lastBase.y();
        if (flatBase && painter->brush().style() == Qt::SolidPattern &&
            fillBelowDenseCurve(painter, area, firstBase.y(), painter->brush().color()))
            continue;
        area << lastBase << firstBase;
        painter->drawPolygon(area);
    }
}

// ------------------------------------------------------------------ tickers

QString ValueTicker::label(double value, const QString& unit)
{
    if (!std::isfinite(value))
        return QString();
    // Cut toward zero; the nudge keeps 59.999999 (a sum of steps) at 60.
    const double cut = std::trunc(value + (value >= 0 ? 1e-9 : -1e-9));
    // Written from the real number itself: beyond 2^63 no 64-bit integer holds it. Past 15
    // digits the exponent form keeps the label within the strip.
    if (std::abs(cut) >= kLongestWholeLabel)
        return QString::number(cut, 'g', 3) + unit;
    return QString::number(cut == 0 ? 0.0 : cut, 'f', 0) + unit;
}

double ValueTicker::getTickStep(const QCPRange& range)
{
    if (step && *step > 0)
        return *step;
    return QCPAxisTicker::getTickStep(range);
}

int ValueTicker::getSubTickCount(double)
{
    return 0;
}

QString ValueTicker::getTickLabel(double tick, const QLocale&, QChar, int)
{
    return label(tick, unit);
}

QVector<double> ValueTicker::createTickVector(double tickStep, const QCPRange& range)
{
    if (onlyZero)
        return {0.0};
    return QCPAxisTicker::createTickVector(tickStep, range);
}

QString PositionTicker::label(double position, const QList<DateTime>& times)
{
    const double cut = std::trunc(position + (position >= 0 ? 1e-9 : -1e-9));
    if (cut < 0 || cut >= double(times.size()))
        return QString();
    const DateTime& t = times[qsizetype(cut)];
    return twoDigits(t.hour()) + QLatin1Char(':') + twoDigits(t.minute());
}

int PositionTicker::getSubTickCount(double)
{
    return 0;
}

QString PositionTicker::getTickLabel(double tick, const QLocale&, QChar, int)
{
    return blank ? QString() : label(tick, times);
}

QVector<double> PositionTicker::createTickVector(double tickStep, const QCPRange& range)
{
    if (!interval || *interval <= 0)
        return QCPAxisTicker::createTickVector(tickStep, range);
    QVector<double> ticks;
    for (int i = 0;; ++i) {
        const double x = i * *interval;
        if (x > range.upper + 1e-9)
            break;
        if (x >= range.lower - 1e-9)
            ticks.append(x);
    }
    return ticks;
}

// ------------------------------------------------------------------ ChartPlot

ChartPlot::ChartPlot(QWidget* parent) : QCustomPlot(parent)
{
    setMouseTracking(true);
    // The kit keeps the pointer's events to itself; a wheel turned over a chart scrolls the page.
    setAttribute(Qt::WA_NoMousePropagation, false);
    setBackground(Qt::white);
    setAntialiasedElements(QCP::aePlottables);
    setNotAntialiasedElements(QCP::aeGrid | QCP::aeAxes | QCP::aeFills);

    QCPAxisRect* rect = axisRect();
    rect->setAutoMargins(QCP::msNone);
    rect->setMargins(QMargins(kLeftStrip, 8, 12, kBottomStrip));

    m_valueTicker = QSharedPointer<ValueTicker>::create();
    m_positionTicker = QSharedPointer<PositionTicker>::create();
    yAxis->setTicker(m_valueTicker);
    xAxis->setTicker(m_positionTicker);

    const QPen gridPen(kGridColour, 1, Qt::SolidLine);
    const QFont labelFont = Win98AdminTheme::font(kLabelPx);
    for (QCPAxis* axis : {xAxis, yAxis}) {
        axis->setBasePen(QPen(kBorderColour, 1));
        axis->setTickLength(0, 0);
        axis->setSubTickLength(0, 0);
        axis->setSubTicks(false);
        axis->setTickLabelFont(labelFont);
        axis->setTickLabelColor(Qt::black);
        axis->setTickLabelPadding(4);
        axis->setOffset(0);
        axis->grid()->setVisible(true);
        axis->grid()->setPen(gridPen);
        axis->grid()->setZeroLinePen(Qt::NoPen);
        axis->grid()->setSubGridVisible(false);
    }
    for (QCPAxis* axis : {xAxis2, yAxis2})
        axis->setVisible(false);

    // The tooltip sits on the top layer. It shares the plot's one paint buffer: a layer of its own
    // would cost every replot a second buffer to clear and draw, for the rare hover.
    // The kit buffers its overlay layer on its own by default; a logical layer draws into the
    // buffer below it.
    layer(QStringLiteral("overlay"))->setMode(QCPLayer::lmLogical);
    m_tooltip = new QCPItemText(this);
    m_tooltip->setLayer(QStringLiteral("overlay"));
    m_tooltip->setClipToAxisRect(false);
    m_tooltip->position->setType(QCPItemPosition::ptAbsolute);
    m_tooltip->setPositionAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    m_tooltip->setTextAlignment(Qt::AlignHCenter);
    m_tooltip->setColor(Qt::white);
    m_tooltip->setFont(Win98AdminTheme::font(12, 700));
    m_tooltip->setBrush(QColor(0xFF455A64)); // a dark slate box
    m_tooltip->setPen(Qt::NoPen);
    m_tooltip->setPadding(QMargins(8, 4, 8, 4));
    m_tooltip->setSelectable(false);
    m_tooltip->setVisible(false);

    // The kit queues a first replot at its default 640x480 size. Nothing ever shows that one: the
    // resize a widget gets when first shown replots at the real size. Dropped, it costs no buffer.
    QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
    mReplotQueued = false;
    // Any replot draws the current data at the current size: a resize waiting for the next paint,
    // or data waiting for the show, is done too.
    connect(this, &QCustomPlot::beforeReplot, this, [this] {
        m_resizePending = false;
        m_stale = false;
    });
}

QCPRange ChartPlot::drawableRange(double lower, double upper)
{
    // A tenth of the kit's limit leaves room for the span and the widening below.
    const double limit = QCPRange::maxRange / 10;
    const auto bounded = [limit](double v) { return std::isnan(v) ? 0.0 : std::clamp(v, -limit, limit); };
    lower = bounded(lower);
    upper = bounded(upper);
    QCPRange r(lower, upper);
    r.normalize();
    if (r.upper - r.lower < 1e-9)
        r.upper = r.lower + 1;
    return r;
}

bool ChartPlot::hoverAt(const QPointF& pixel)
{
    // The axes are laid out by a replot: a resize not yet painted is drawn first.
    if (m_resizePending)
        replot(rpQueuedRefresh);
    std::optional<std::pair<QPointF, QString>> hit;
    if (m_hitTest &&
        axisRect()->rect().adjusted(-int(kTouchThreshold), 0, int(kTouchThreshold), 0).contains(pixel.toPoint()))
        hit = m_hitTest(pixel);
    if (!hit) {
        hideTooltip();
        return false;
    }
    QPointF at = hit->first;
    const QFontMetrics fm(m_tooltip->font());
    const QRect textBox = fm.boundingRect(QRect(0, 0, 1000, 1000), Qt::AlignHCenter, hit->second);
    const double boxHeight = textBox.height() + 8 + 8;
    // Keep the whole box inside the plot.
    const double halfWidth = textBox.width() / 2.0 + 8 + 1;
    at.setX(std::clamp(at.x(), halfWidth, std::max(halfWidth, width() - halfWidth)));
    // Above the point when there is room, else below it.
    if (at.y() - boxHeight < 0) {
        m_tooltip->setPositionAlignment(Qt::AlignHCenter | Qt::AlignTop);
        at.ry() += 8;
    } else {
        m_tooltip->setPositionAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        at.ry() -= 8;
    }
    m_tooltip->position->setCoords(at);
    const bool changed = !m_tooltip->visible() || m_tooltip->text() != hit->second;
    m_tooltip->setText(hit->second);
    m_tooltip->setVisible(true);
    if (changed)
        replot(rpQueuedReplot);
    return true;
}

void ChartPlot::hideTooltip()
{
    if (!m_tooltip->visible())
        return;
    m_tooltip->setVisible(false);
    replot(rpQueuedReplot);
}

QString ChartPlot::tooltipText() const
{
    return m_tooltip->visible() ? m_tooltip->text() : QString();
}

void ChartPlot::setValueUnit(const QString& unit, double largest)
{
    m_valueTicker->unit = unit;
    // Labels stay on one line: a strip too narrow for the widest ("100 Mbps") grows to fit it.
    const QString widest = ValueTicker::label(largest, unit);
    const int needed = QFontMetrics(yAxis->tickLabelFont()).horizontalAdvance(widest) + yAxis->tickLabelPadding() + 2;
    QMargins margins = axisRect()->margins();
    margins.setLeft(std::max(kLeftStrip, needed));
    axisRect()->setMargins(margins);
}

int ChartPlot::leftStripWidth() const
{
    return axisRect()->margins().left();
}

void ChartPlot::wheelEvent(QWheelEvent* event)
{
    // The charts neither zoom nor pan: the wheel scrolls the page they sit in.
    event->ignore();
}

void ChartPlot::requestReplot()
{
    if (!isVisible()) {
        m_stale = true;
        return;
    }
    m_stale = false;
    replot(rpQueuedReplot);
}

void ChartPlot::drawNow()
{
    if (!mReplotQueued)
        replot(rpQueuedRefresh);
}

void ChartPlot::showEvent(QShowEvent* event)
{
    QCustomPlot::showEvent(event);
    if (m_stale) {
        m_stale = false;
        if (!m_resizePending)
            replot(rpQueuedReplot);
    }
}

void ChartPlot::resizeEvent(QResizeEvent* event)
{
    // The kit replots at once on every resize; a layout settling resizes a plot several times in
    // a row, and each size cost a fresh buffer to clear and draw. The plot is drawn once, at the
    // size it has when it is next painted (a replot waiting for the show is done then too).
    Q_UNUSED(event)
    setViewport(rect());
    m_stale = false;
    m_resizePending = true;
    update();
}

void ChartPlot::paintEvent(QPaintEvent* event)
{
    if (m_resizePending)
        replot(rpQueuedRefresh);
    QCustomPlot::paintEvent(event);
}

void ChartPlot::mouseMoveEvent(QMouseEvent* event)
{
    QCustomPlot::mouseMoveEvent(event);
    hoverAt(event->position());
}

void ChartPlot::leaveEvent(QEvent* event)
{
    QCustomPlot::leaveEvent(event);
    hideTooltip();
}

} // namespace korvane::chart_detail
