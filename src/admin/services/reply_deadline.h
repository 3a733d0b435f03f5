#pragma once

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
inline std::shared_ptr<const bool> abortAfter(QNetworkReply* reply, std::chrono::milliseconds timeout)
{
    auto timedOut = std::make_shared<bool>(false);
    auto* deadline = new QTimer(reply); // goes with the reply
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, reply, [reply, timedOut] {
        // An end already taken in (its finished() still queued for the awaiting frame) stands.
        if (reply->isRunning()) {
            *timedOut = true;
            reply->abort();
        }
    });
    deadline->start(timeout);
    return timedOut;
}

} // namespace korvane
