#include "admin/ui/theme/win98_group_box.h"

#include "admin/ui/theme/child_slot.h"
#include "admin/ui/theme/win98_admin_theme.h"

#include <QPainter>
#include <QVBoxLayout>

namespace korvane {

namespace {
QFont captionFont()
{
    return Win98AdminTheme::font(12);
}
} // namespace

Win98GroupBox::Win98GroupBox(const QString& title, QWidget* child, QWidget* parent)
    : QWidget(parent), m_title(title), m_layout(new QVBoxLayout(this))
{
    m_layout->setSpacing(0);
    // margin + frame line + inner space
    m_layout->setContentsMargins(margin + 1 + 8, margin + frameTop + 1 + 16, margin + 1 + 8, margin + 1 + 8);
    setChild(child);
}

void Win98GroupBox::setTitle(const QString& title)
{
    m_title = title;
    update();
}

void Win98GroupBox::setChild(QWidget* child)
{
    replaceChild(m_child, child, m_layout, 0, child ? contentAlignment(child) : Qt::Alignment());
}

QRect Win98GroupBox::frameRect() const
{
    return rect().adjusted(margin, margin + frameTop, -margin, -margin);
}

QRect Win98GroupBox::captionRect() const
{
    const QFontMetrics fm(captionFont());
    return QRect(margin + 8, margin, fm.horizontalAdvance(m_title) + 8, fm.height());
}

void Win98GroupBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect f = frameRect();
    const QColor grey(Win98AdminTheme::grey);
    p.fillRect(QRect(f.left(), f.top(), f.width(), 1), grey);
    p.fillRect(QRect(f.left(), f.bottom(), f.width(), 1), grey);
    p.fillRect(QRect(f.left(), f.top(), 1, f.height()), grey);
    p.fillRect(QRect(f.right(), f.top(), 1, f.height()), grey);

    const QRect caption = captionRect();
    p.fillRect(caption, QColor(Win98AdminTheme::silver));
    p.setFont(captionFont());
    p.setPen(QColor(Win98AdminTheme::black));
    p.drawText(caption.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_title);
}

} // namespace korvane
