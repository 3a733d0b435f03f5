#include "admin/ui/theme/themed_button.h"

#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/ui/theme/win98_bevel.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionButton>

namespace korvane {

ThemedButton::ThemedButton(const QString& text, Kind kind, QWidget* parent) : QPushButton(text, parent), m_kind(kind)
{
    setFont(Win98AdminTheme::font(12));
    setCursor(Qt::PointingHandCursor);
    setAutoDefault(false);
}

QColor ThemedButton::background() const
{
    if (m_background)
        return *m_background;
    return m_kind == Kind::Text ? QColor(Qt::transparent) : QColor(Win98AdminTheme::silver);
}

QColor ThemedButton::foreground() const
{
    if (m_foreground)
        return *m_foreground;
    return m_kind == Kind::Text ? QColor(Win98AdminTheme::navy) : QColor(Win98AdminTheme::black);
}

void ThemedButton::setColors(const QColor& background, const QColor& foreground)
{
    m_background = background;
    m_foreground = foreground;
    update();
}

QSize ThemedButton::sizeHint() const
{
    const QFontMetrics fm(font());
    const int padH = m_kind == Kind::Text ? 8 : 16;
    return {qMax(64, fm.horizontalAdvance(text()) + 2 * padH), qMax(36, fm.height() + 16)};
}

QSize ThemedButton::minimumSizeHint() const
{
    return sizeHint();
}

void ThemedButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QColor bg = background();
    QColor fg = foreground();
    if (!isEnabled()) {
        fg = QColor(Win98AdminTheme::grey);
    } else if (isDown()) {
        // A square press overlay instead of a ripple.
        bg = bg.alpha() == 0 ? QColor(0, 0, 0x80, 0x1F) : bg.darker(115);
    }
    p.fillRect(rect(), bg);
    if (m_kind == Kind::Raised && background() == QColor(Win98AdminTheme::silver)) {
        // Silver on a silver dialog would not read as a button: the classic 2-pixel bevel, inverted
        // while pressed.
        const QColor light(Win98AdminTheme::white);
        const QColor dark(Win98AdminTheme::black);
        paintBevel(p, rect(), 2, isDown() ? dark : light, isDown() ? light : dark);
    }
    if (m_kind == Kind::Outlined) {
        p.setPen(QColor(Win98AdminTheme::black));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    if (hasFocus())
        paintFocusRect(p, rect().adjusted(3, 3, -3, -3), m_kind == Kind::Text ? fg : QColor(Win98AdminTheme::black));
    p.setPen(fg);
    p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
}

void ThemedButton::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !(event->modifiers() & ~Qt::KeypadModifier)) {
        if (!event->isAutoRepeat())
            click(); // may close (and delete) the dialog: touch nothing after it
        return;
    }
    QPushButton::keyPressEvent(event);
}

} // namespace korvane
