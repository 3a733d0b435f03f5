#include "admin/ui/theme/win98_button.h"

#include "admin/ui/theme/material_icons.h"
#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/ui/theme/win98_bevel.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace korvane {

namespace {
constexpr int padH = 12;
constexpr int padV = 6;
constexpr int iconPx = 14;
constexpr int iconGap = 6;

QFont labelFont()
{
    return Win98AdminTheme::font(12);
}
} // namespace

Win98Button::Win98Button(const QString& label, std::function<void()> onPressed, const Win98ButtonOptions& options,
                         QWidget* parent)
    : Win98PressFace(parent), m_label(label), m_icon(options.icon), m_isDanger(options.isDanger),
      m_onPressed(std::move(onPressed))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
    setFont(labelFont());
}

void Win98Button::setLabel(const QString& label)
{
    if (label == m_label)
        return;
    m_label = label;
    updateGeometry();
    update();
}

void Win98Button::setIcon(const QString& icon)
{
    if (icon == m_icon)
        return;
    m_icon = icon;
    updateGeometry();
    update();
}

QSize Win98Button::sizeHint() const
{
    const QFontMetrics fm(font());
    int w = fm.horizontalAdvance(m_label);
    int h = fm.height();
    if (!m_icon.isEmpty()) {
        w += iconPx + iconGap;
        h = qMax(h, iconPx);
    }
    return {w + 2 * (padH + bevelWidth), h + 2 * (padV + bevelWidth)};
}

int Win98Button::standardHeight()
{
    const QFontMetrics fm(labelFont());
    return qMax(fm.height(), iconPx) + 2 * (padV + bevelWidth);
}

QSize Win98Button::minimumSizeHint() const
{
    return sizeHint();
}

void Win98Button::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(Win98AdminTheme::silver));
    const QColor white(Win98AdminTheme::white);
    const QColor black(Win98AdminTheme::black);
    if (isPressed())
        paintBevel(p, rect(), bevelWidth, black, white);
    else
        paintBevel(p, rect(), bevelWidth, white, black);

    if (!isEnabled()) {
        // The classic disabled look: a white copy one pixel down-right under grey ink.
        paintContent(p, QPoint(1, 1), white);
        paintContent(p, QPoint(0, 0), QColor(Win98AdminTheme::grey));
        return;
    }
    paintContent(p, QPoint(0, 0), m_isDanger ? QColor(Win98AdminTheme::danger) : black);
    if (hasFocus())
        paintFocusRect(p, rect().adjusted(focusInset, focusInset, -focusInset, -focusInset));
}

void Win98Button::paintContent(QPainter& p, const QPoint& offset, const QColor& ink)
{
    const QFontMetrics fm(font());
    const int textW = fm.horizontalAdvance(m_label);
    const int contentW = textW + (m_icon.isEmpty() ? 0 : iconPx + iconGap);
    int x = (width() - contentW) / 2 + offset.x();
    if (!m_icon.isEmpty()) {
        drawMaterialIcon(p, QRectF(x, (height() - iconPx) / 2.0 + offset.y(), iconPx, iconPx), m_icon, iconPx, ink);
        x += iconPx + iconGap;
    }
    p.setPen(ink);
    p.drawText(QRect(x, offset.y(), width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               m_label);
}

void Win98Button::activate()
{
    if (!m_onPressed)
        return;
    // The action may delete this button (e.g. by switching pages): copy it first.
    auto action = m_onPressed;
    action();
}

} // namespace korvane
