#include "admin/ui/widgets/status_dot.h"

#include <QPainter>
#include <QPen>

namespace korvane {

StatusDot::StatusDot(int diameter, const QColor& colour, bool framed, QWidget* parent)
    : QWidget(parent), m_colour(colour), m_framed(framed)
{
    setFixedSize(diameter, diameter);
}

void StatusDot::setColour(const QColor& colour)
{
    if (colour == m_colour)
        return;
    m_colour = colour;
    update();
}

void StatusDot::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(m_colour);
    if (m_framed) {
        // The frame's pen sits on pixel centres.
        p.setPen(QPen(Qt::black, 1));
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    } else {
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(rect()));
    }
}

} // namespace korvane
