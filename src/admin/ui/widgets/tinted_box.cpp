#include "admin/ui/widgets/tinted_box.h"

#include <QPainter>

namespace korvane {

TintedBox::TintedBox(const QColor& fill, const QColor& border, QWidget* parent)
    : QWidget(parent), m_fill(fill), m_border(border)
{
}

void TintedBox::setColours(const QColor& fill, const QColor& border)
{
    m_fill = fill;
    m_border = border;
    update();
}

void TintedBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), m_fill);
    if (m_border.isValid()) {
        p.setPen(m_border);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

} // namespace korvane
