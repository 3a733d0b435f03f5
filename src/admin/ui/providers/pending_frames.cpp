#include "admin/ui/providers/pending_frames.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <chrono>
#include <coroutine>
#include <limits>
#include <utility>

namespace korvane {

namespace {

// How long a shown window may keep the reads waiting for its first frame.
constexpr std::chrono::milliseconds kLongestWaitForAWindow{250};

// Resumes the waiting coroutine from the event loop. It lives in the coroutine's frame, so a
// coroutine destroyed while it waits leaves nothing behind (Qt drops the events posted to it).
class FrameWaiter : public QObject {
public:
    struct Awaiter {
        FrameWaiter* waiter;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) noexcept { waiter->m_waiting = h; }
        void await_resume() const noexcept {}
    };

    FrameWaiter()
    {
        m_timeout.setSingleShot(true);
        QObject::connect(&m_timeout, &QTimer::timeout, this, [this] { post(); });
    }
    ~FrameWaiter() override { forgetWindows(); }

    // After every event posted so far, repaints (posted at low priority) included.
    Awaiter afterPostedEvents()
    {
        post();
        return {this};
    }
    // Until one of the windows is on screen (its frame is painted while that is handled), then
    // after the events posted by then.
    Awaiter untilExposed(const QList<QWindow*>& windows)
    {
        for (QWindow* w : windows) {
            w->installEventFilter(this);
            m_windows << w;
        }
        m_timeout.start(kLongestWaitForAWindow);
        return {this};
    }

protected:
    bool event(QEvent* e) override
    {
        if (e->type() != resumeType())
            return QObject::event(e);
        // The coroutine may end here, and this object with its frame: nothing after this.
        if (auto h = std::exchange(m_waiting, {}))
            h.resume();
        return true;
    }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Expose && static_cast<QWindow*>(o)->isExposed() && m_timeout.isActive()) {
            m_timeout.stop();
            post();
        }
        return false;
    }

private:
    static QEvent::Type resumeType()
    {
        static const auto type = QEvent::Type(QEvent::registerEventType());
        return type;
    }
    void post()
    {
        forgetWindows();
        QCoreApplication::postEvent(this, new QEvent(resumeType()), std::numeric_limits<int>::min());
    }
    void forgetWindows()
    {
        for (const QPointer<QWindow>& w : std::as_const(m_windows))
            if (w)
                w->removeEventFilter(this);
        m_windows.clear();
    }

    std::coroutine_handle<> m_waiting;
    QTimer m_timeout;
    QList<QPointer<QWindow>> m_windows;
};

QList<QWindow*> shownButNotOnScreen()
{
    QList<QWindow*> out;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        for (QWindow* w : QGuiApplication::topLevelWindows())
            if (w->isVisible() && !w->isExposed())
                out << w;
    return out;
}

} // namespace

QCoro::Task<> afterPendingFrames()
{
    FrameWaiter waiter;
    // A window built and shown in this turn is visible by then.
    co_await waiter.afterPostedEvents();
    if (const QList<QWindow*> waiting = shownButNotOnScreen(); !waiting.isEmpty())
        co_await waiter.untilExposed(waiting);
}

} // namespace korvane
