#include "admin/ui/widgets/colour_swatch.h"

#include <QPainter>

namespace korvane {

ColourSwatch::ColourSwatch(const QColor& colour, int size, Shape shape, QWidget* parent)
    : QWidget(parent), m_colour(colour), m_shape(shape)
{
    setFixedSize(size, size);
}

void ColourSwatch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_colour);
    if (m_shape == Shape::Dot)
        p.drawEllipse(rect());
    else
        p.drawRect(rect());
}

} // namespace korvane
