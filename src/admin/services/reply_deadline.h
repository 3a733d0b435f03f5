#pragma once

#include <QDeadlineTimer>
#include <QNetworkReply>
#include <QTimer>
#include <chrono>
#include <memory>

namespace korvane {

// Aborts reply once timeout has passed while it still runs; the flag tells that abort from the
// reply's other ends. The reply then finishes like any other, so a coroutine awaits only its end
// (qCoro(reply).waitForFinished() without a time-out) and is resumed once.
//
// Not QCoro's waitForFinished(timeout): in QCoro 0.8 the reply's end reaches the awaiting frame
// through a queued call that the time-out does not withdraw. When both fall into one turn of the
// event loop, the time-out resumes the coroutine, its frame ends and is freed, and the queued end
// then resumes that freed frame.
//
// Never early: a precise timer, and a deadline checked when it fires (timers may still fire a
// little before their time).
inline std::shared_ptr<const bool> abortAfter(QNetworkReply* reply, std::chrono::milliseconds timeout)
{
    auto timedOut = std::make_shared<bool>(false);
    const QDeadlineTimer deadline(timeout, Qt::PreciseTimer);
    auto* timer = new QTimer(reply); // goes with the reply
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, reply, [reply, timer, deadline, timedOut] {
        if (const qint64 left = deadline.remainingTimeNSecs(); left > 0) {
            timer->start(std::chrono::milliseconds((left + 999999) / 1000000));
            return;
        }
        // An end already taken in (its finished() still queued for the awaiting frame) stands.
        if (reply->isRunning()) {
            *timedOut = true;
            reply->abort();
        }
    });
    timer->start(timeout);
    return timedOut;
}

} // namespace korvane
