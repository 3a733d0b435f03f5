#include "admin/ui/theme/win98_auth_button.h"

#include "admin/ui/theme/progress_spinner.h"
#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/ui/theme/win98_bevel.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace korvane {

Win98AuthButton::Win98AuthButton(const QString& label, std::function<void()> onPressed,
                                 const Win98AuthButtonOptions& options, QWidget* parent)
    : Win98PressFace(parent), m_label(label), m_onPressed(std::move(onPressed)), m_isLoading(options.isLoading),
      m_width(options.width), m_height(options.height),
      m_spinner(new ProgressSpinner(this, 16, 2, QColor(Win98AdminTheme::black)))
{
    setFont(Win98AdminTheme::font(14));
    if (m_width)
        setFixedWidth(*m_width);
    else
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(m_height);
    m_spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
    applyState();
}

void Win98AuthButton::setLabel(const QString& label)
{
    m_label = label;
    updateGeometry();
    update();
}

void Win98AuthButton::setOnPressed(std::function<void()> onPressed)
{
    m_onPressed = std::move(onPressed);
    applyState();
}

void Win98AuthButton::setLoading(bool isLoading)
{
    if (isLoading == m_isLoading)
        return;
    m_isLoading = isLoading;
    applyState();
}

void Win98AuthButton::applyState()
{
    if (!isActive())
        setPressed(false);
    m_spinner->setVisible(m_isLoading);
    setCursor(isActive() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // A button that cannot be clicked is no stop of the Tab chain.
    setFocusPolicy(isActive() ? Qt::StrongFocus : Qt::NoFocus);
    if (!isActive() && hasFocus())
        focusNextChild();
    update();
}

QSize Win98AuthButton::sizeHint() const
{
    const int w = m_width.value_or(fontMetrics().horizontalAdvance(m_label) + 32);
    return {w, m_height};
}

QSize Win98AuthButton::minimumSizeHint() const
{
    return {m_width.value_or(0), m_height};
}

void Win98AuthButton::resizeEvent(QResizeEvent* event)
{
    m_spinner->setGeometry((width() - 16) / 2, (height() - 16) / 2, 16, 16);
    QWidget::resizeEvent(event);
}

void Win98AuthButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(Win98AdminTheme::authFace));
    const QColor white(Win98AdminTheme::white);
    if (isPressed())
        paintBevel(p, rect(), bevelWidth, QColor(Win98AdminTheme::authDarkEdge), white);
    else
        paintBevel(p, rect(), bevelWidth, white, QColor(Win98AdminTheme::grey));
    if (m_isLoading)
        return; // the spinner child draws itself
    p.setPen(isActive() ? QColor(Win98AdminTheme::black) : QColor(Win98AdminTheme::authDisabledText));
    p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, m_label);
    if (hasFocus() && isActive())
        paintFocusRect(p, rect().adjusted(focusInset, focusInset, -focusInset, -focusInset));
}

void Win98AuthButton::activate()
{
    if (!isActive())
        return;
    auto action = m_onPressed; // the action may delete this button
    action();
}

} // namespace korvane
