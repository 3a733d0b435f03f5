#include "core/widgets/status_pill.h"

#include "core/theme/win98_admin_theme.h"

#include <QFontMetrics>
#include <QPainter>

namespace korvane {

StatusPill::StatusPill(const QString& text, const QColor& background, QWidget* parent, const QColor& foreground,
                       int pixelSize)
    : QWidget(parent), m_text(text), m_background(background), m_foreground(foreground), m_pixelSize(pixelSize)
{
    setFont(Win98AdminTheme::font(pixelSize, 700));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize StatusPill::sizeHint() const
{
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(m_text) + 16, fm.height() + 4};
}

void StatusPill::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QSize s = sizeHint();
    const QRectF r(0, (height() - s.height()) / 2.0, s.width(), s.height());
    p.setPen(Qt::NoPen);
    p.setBrush(m_background);
    p.drawRoundedRect(r, 4, 4);
    p.setPen(m_foreground);
    p.setFont(font());
    p.drawText(r, Qt::AlignCenter, m_text);
}

} // namespace korvane
