#include "admin/ui/theme/progress_spinner.h"

#include <QPainter>
#include <QVariantAnimation>
#include <cmath>

namespace korvane {

ProgressSpinner::ProgressSpinner(QWidget* parent, int diameter, int strokeWidth, const QColor& color)
    : QWidget(parent), m_diameter(diameter), m_strokeWidth(strokeWidth), m_color(color),
      m_animation(new QVariantAnimation(this))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(1333 * 2);
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void ProgressSpinner::setColor(const QColor& color)
{
    m_color = color;
    update();
}

bool ProgressSpinner::isAnimating() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

void ProgressSpinner::paintSpinner(QPainter& painter, const QRectF& rect, const QColor& color, qreal strokeWidth,
                                   qreal phase)
{
    // An arc whose length swells and shrinks while the whole turns, like the classic
    // indeterminate circular indicator.
    const qreal half = strokeWidth / 2.0;
    const QRectF arcRect = rect.adjusted(half, half, -half, -half);
    const qreal t = phase * 2.0 - std::floor(phase * 2.0); // 0..1 twice per cycle
    const qreal span = 20.0 + 250.0 * std::sin(t * M_PI);
    const qreal start = -720.0 * phase - 180.0 * t;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, strokeWidth);
    pen.setCapStyle(Qt::SquareCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawArc(arcRect, int(start * 16), int(-span * 16));
    painter.restore();
}

QSize ProgressSpinner::sizeHint() const
{
    return {m_diameter, m_diameter};
}

QSize ProgressSpinner::minimumSizeHint() const
{
    return {m_diameter, m_diameter};
}

void ProgressSpinner::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRectF r(QPointF(width() / 2.0 - m_diameter / 2.0, height() / 2.0 - m_diameter / 2.0),
                   QSizeF(m_diameter, m_diameter));
    paintSpinner(p, r, m_color, m_strokeWidth, m_animation->currentValue().toReal());
}

void ProgressSpinner::showEvent(QShowEvent* event)
{
    m_animation->start();
    QWidget::showEvent(event);
}

void ProgressSpinner::hideEvent(QHideEvent* event)
{
    m_animation->stop();
    QWidget::hideEvent(event);
}

ProgressSpinner* createLoadingView(QWidget* parent)
{
    auto* spinner = new ProgressSpinner(parent);
    spinner->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    return spinner;
}

} // namespace korvane
