#include "admin/ui/navigation/focus_on_show.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace korvane {

namespace {

class FocusOnShow : public QObject {
public:
    FocusOnShow(QWidget* screen, QWidget* target) : QObject(screen), m_screen(screen), m_target(target) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_screen && event->type() == QEvent::Show && m_target) {
            QWidget* focused = m_screen->window()->focusWidget();
            if (!focused || !m_screen->isAncestorOf(focused) || !focused->isVisibleTo(m_screen))
                m_target->setFocus(Qt::ActiveWindowFocusReason);
        }
        return false;
    }

private:
    QWidget* m_screen;
    QPointer<QWidget> m_target;
};

} // namespace

void focusOnShow(QWidget* screen, QWidget* target)
{
    screen->installEventFilter(new FocusOnShow(screen, target));
}

} // namespace korvane
