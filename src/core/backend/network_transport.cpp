#include "core/backend/network_transport.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <coroutine>

namespace korvane {

// One exchange's wait for its reply: resumed from the event loop once the reply finished, or by
// the transport's destructor, whichever comes first.
struct NetworkTransport::Wait {
    QPointer<QNetworkReply> reply;
    std::coroutine_handle<> waiter;

    void resume()
    {
        if (auto handle = std::exchange(waiter, nullptr))
            handle.resume();
    }
    // Shares the wait, so that a copy made by the coroutine machinery suspends the same one.
    struct Awaiter {
        std::shared_ptr<Wait> wait;
        bool await_ready() const noexcept { return !wait->reply || !wait->reply->isRunning(); }
        void await_suspend(std::coroutine_handle<> handle) const noexcept { wait->waiter = handle; }
        void await_resume() const noexcept {}
    };
};

NetworkTransport::NetworkTransport() : m_network(std::make_unique<QNetworkAccessManager>())
{
    m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

NetworkTransport::~NetworkTransport()
{
    *m_alive = false;
    // The network manager deletes its replies with itself, and an exchange waiting on a deleted
    // reply would never be resumed. Finish each one here instead, as disposed.
    const auto waits = std::move(m_waits);
    for (const auto& wait : waits) {
        if (wait->reply)
            wait->reply->abort();
        wait->resume();
    }
}

QCoro::Task<HttpReply> NetworkTransport::send(HttpRequest request)
{
    QNetworkRequest outgoing(request.url);
    for (const auto& [name, value] : request.headers)
        outgoing.setRawHeader(name, value);
    QNetworkReply* reply = m_network->sendCustomRequest(outgoing, request.method, request.body);
    auto state = std::make_shared<HttpReply>();
    const qint64 maxBytes = request.maxResponseBytes;
    QPointer<QNetworkReply> guard(reply);
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, reply, [guard, state] {
        if (guard && guard->isRunning()) {
            state->timedOut = true;
            guard->abort();
        }
    });
    deadline->start(request.timeoutMs);
    auto checkSize = [guard, state, maxBytes](qint64 received) {
        if (guard && received > maxBytes && !state->tooLarge) {
            state->tooLarge = true;
            guard->abort();
        }
    };
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [checkSize](qint64 received, qint64 total) { checkSize(std::max(received, total)); });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [guard, checkSize] {
        if (guard)
            checkSize(guard->header(QNetworkRequest::ContentLengthHeader).toLongLong());
    });

    auto alive = m_alive;
    auto wait = std::make_shared<Wait>();
    wait->reply = reply;
    QObject::connect(
        reply, &QNetworkReply::finished, reply,
        [weak = std::weak_ptr<Wait>(wait)] {
            if (auto w = weak.lock())
                w->resume();
        },
        Qt::QueuedConnection);
    m_waits.push_back(wait);
    co_await Wait::Awaiter{wait};
    if (!*alive) {
        HttpReply disposed;
        disposed.disposed = true;
        co_return disposed;
    }
    std::erase(m_waits, wait);
    HttpReply result = *state;
    if (guard) {
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.errorString = reply->errorString();
        if (!result.tooLarge && !result.timedOut) {
            // The reply is complete: read what it holds, not a buffer of the limit's size.
            result.body = reply->read(std::min(reply->bytesAvailable(), maxBytes) + 1);
            if (result.body.size() > maxBytes)
                result.tooLarge = true;
        }
        reply->deleteLater();
    }
    co_return result;
}

} // namespace korvane
