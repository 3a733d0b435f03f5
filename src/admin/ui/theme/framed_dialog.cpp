#include "admin/ui/theme/framed_dialog.h"

#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/ui/theme/win98_bevel.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace korvane {

FramedDialog::FramedDialog(QWidget* parent) : QDialog(parent)
{
    // The window manager's frame would be a second one (with the title twice); without a window
    // manager there is none, so the bevel below is the frame in both cases.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setContentsMargins(frameWidth, frameWidth, frameWidth, frameWidth);
}

void FramedDialog::showEvent(QShowEvent* event)
{
    if (!m_opener) {
        QWidget* focused = QApplication::focusWidget();
        if (focused && focused->window() != this)
            m_opener = focused;
    }
    m_owner = parentWidget() ? parentWidget()->window() : (m_opener ? m_opener->window() : nullptr);
    QDialog::showEvent(event);
    // Without a window manager nobody hands a new window the keyboard: ask for it (with one, this
    // is the usual activation request).
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (isVisible() && !isActiveWindow())
                activateWindow();
        },
        Qt::QueuedConnection);
}

void FramedDialog::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    if (!event->spontaneous())
        returnFocusAfterDialog(m_owner, m_opener);
}

void FramedDialog::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    QPainter p(this);
    paintBevel(p, rect(), frameWidth, QColor(Win98AdminTheme::white), QColor(Win98AdminTheme::black));
}

void FramedDialog::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // A window manager moves it itself; without one the dialog follows the pointer.
        if (windowHandle() && windowHandle()->startSystemMove()) {
            event->accept();
            return;
        }
        m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
        event->accept();
        return;
    }
    QDialog::mousePressEvent(event);
}

void FramedDialog::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragOffset && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - *m_dragOffset);
        event->accept();
        return;
    }
    QDialog::mouseMoveEvent(event);
}

void FramedDialog::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragOffset.reset();
    QDialog::mouseReleaseEvent(event);
}

void returnFocusAfterDialog(QWidget* owner, QWidget* opener)
{
    if (!owner)
        return;
    QPointer<QWidget> window(owner);
    QPointer<QWidget> control(opener);
    QMetaObject::invokeMethod(
        owner,
        [window, control] {
            if (!window || !window->isVisible())
                return;
            // Another dialog opened meanwhile keeps the focus.
            if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != window)
                return;
            window->activateWindow();
            if (control && control->window() == window && control->isVisible() && control->isEnabled() &&
                control->focusPolicy() != Qt::NoFocus)
                control->setFocus(Qt::OtherFocusReason);
        },
        Qt::QueuedConnection);
}

} // namespace korvane
