#include "admin/ui/theme/win98_press_face.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace korvane {

void Win98PressFace::setPressed(bool pressed)
{
    if (pressed == m_pressed)
        return;
    m_pressed = pressed;
    update();
}

void Win98PressFace::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !canPress()) {
        event->ignore();
        return;
    }
    setPressed(true);
}

void Win98PressFace::mouseMoveEvent(QMouseEvent* event)
{
    // Leaving the button while held cancels the press, as a release outside does.
    if (m_pressed && !rect().contains(event->position().toPoint()))
        setPressed(false);
}

void Win98PressFace::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressed) {
        event->ignore(); // no press of ours to end (a refused one, or none)
        return;
    }
    const bool wasPressed = m_pressed;
    setPressed(false);
    if (wasPressed && rect().contains(event->position().toPoint()))
        activate();
}

void Win98PressFace::keyPressEvent(QKeyEvent* event)
{
    const bool plain = !(event->modifiers() & ~Qt::KeypadModifier);
    const int key = event->key();
    if (plain && key == Qt::Key_Space) {
        if (!event->isAutoRepeat() && canPress())
            setPressed(true);
        return;
    }
    if (plain && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        if (!event->isAutoRepeat())
            activate();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Win98PressFace::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Space || event->isAutoRepeat()) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    const bool wasPressed = m_pressed;
    setPressed(false);
    if (wasPressed)
        activate();
}

void Win98PressFace::focusOutEvent(QFocusEvent* event)
{
    setPressed(false); // losing focus while Space is held cancels the press
    QWidget::focusOutEvent(event);
}

void Win98PressFace::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        setPressed(false);
    QWidget::changeEvent(event);
}

} // namespace korvane
