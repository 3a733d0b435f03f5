/*
 * Installs a one-shot filter on a window: at its first paint the filter removes itself and queues
 * the action through a zero-delay timer. The hook is a child of the window, so it dies with it.
 */
#include "bench/startup/first_paint_hook.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace korvane {

namespace {

class FirstPaintHook : public QObject {
public:
    FirstPaintHook(QWidget* window, std::function<void()> action) : QObject(window), m_action(std::move(action)) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched == parent()) {
            watched->removeEventFilter(this);
            // The paint is still under way: act once the event loop has the frame out.
            QTimer::singleShot(0, parent(), [hook = QPointer<FirstPaintHook>(this)] {
                if (!hook)
                    return;
                // Moved out first, so the action keeps running even if it destroys the window and
                // the hook with it.
                const auto action = std::move(hook->m_action);
                hook->deleteLater();
                action();
            });
        }
        return false;
    }

private:
    std::function<void()> m_action;
};

} // namespace

void runAfterFirstPaint(QWidget* window, std::function<void()> action)
{
    window->installEventFilter(new FirstPaintHook(window, std::move(action)));
}

} // namespace korvane
