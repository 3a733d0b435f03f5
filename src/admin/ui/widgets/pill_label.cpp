#include "admin/ui/widgets/pill_label.h"

#include "admin/ui/theme/win98_admin_theme.h"

#include <QPainter>

namespace korvane {

PillLabel::PillLabel(const QString& text, const PillLabelStyle& style, QWidget* parent)
    : QWidget(parent), m_text(text), m_style(style)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PillLabel::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    updateGeometry();
    update();
}

void PillLabel::setStyle(const PillLabelStyle& style)
{
    m_style = style;
    updateGeometry();
    update();
}

QFont PillLabel::textFont() const
{
    return Win98AdminTheme::font(m_style.pixelSize, m_style.bold ? 700 : 400);
}

QSize PillLabel::sizeHint() const
{
    const QFontMetrics fm(textFont());
    return {fm.horizontalAdvance(m_text) + 2 * m_style.horizontalPadding, fm.height() + 2 * m_style.verticalPadding};
}

void PillLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(m_style.border ? QPen(*m_style.border, 1) : Qt::NoPen);
    p.setBrush(m_style.background);
    p.drawRoundedRect(box, m_style.radius, m_style.radius);
    p.setPen(m_style.foreground);
    p.setFont(textFont());
    p.drawText(rect(), Qt::AlignCenter, m_text);
}

QColor withOpacity(const QColor& colour, double opacity)
{
    QColor c = colour;
    c.setAlphaF(static_cast<float>(opacity));
    return c;
}

} // namespace korvane
