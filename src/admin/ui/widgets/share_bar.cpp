#include "admin/ui/widgets/share_bar.h"

#include <QPainter>

namespace korvane {

ShareBar::ShareBar(double fraction, const QColor& colour, int height, QWidget* parent)
    : QWidget(parent), m_fraction(fraction), m_colour(colour)
{
    setFixedHeight(height);
}

void ShareBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.fillRect(QRectF(0, 0, width() * m_fraction, height()), m_colour);
}

} // namespace korvane
