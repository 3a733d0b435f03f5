#pragma once

#include "core/backend/supabase_client.h"
#include "tests/support/test_env.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <exception>
#include <optional>

namespace korvane::test {

// The result or the failure of a task, driven on the event loop. (QCoro::waitFor never returns
// when the task throws, so tests go through this.)
template <typename T> struct Outcome {
    std::optional<T> value;
    std::exception_ptr error;
    bool finished = false;

    template <typename E> std::optional<E> errorAs() const
    {
        try {
            if (error)
                std::rethrow_exception(error);
        } catch (const E& e) {
            return e;
        } catch (...) {
        }
        return std::nullopt;
    }
};

struct Done {};

template <typename T> Outcome<T> run(QCoro::Task<T> task, int timeoutMs = 10000)
{
    Outcome<T> out;
    auto body = [&]() -> QCoro::Task<void> {
        try {
            out.value = co_await std::move(task);
        } catch (...) {
            out.error = std::current_exception();
        }
        out.finished = true;
    };
    auto driver = body();
    waitUntil([&] { return out.finished; }, timeoutMs);
    return out;
}

inline Outcome<Done> run(QCoro::Task<void> task, int timeoutMs = 10000)
{
    Outcome<Done> out;
    auto body = [&]() -> QCoro::Task<void> {
        try {
            co_await std::move(task);
            out.value = Done{};
        } catch (...) {
            out.error = std::current_exception();
        }
        out.finished = true;
    };
    auto driver = body();
    waitUntil([&] { return out.finished; }, timeoutMs);
    return out;
}

// Records every announced change.
struct ChangeRecorder {
    explicit ChangeRecorder(SupabaseClient& client)
    {
        QObject::connect(&client, &SupabaseClient::authStateChanged, &client,
                         [this](const AuthStateChange& c) { changes.append(c); });
    }
    // `from` is a position in `changes` (its size before the action): earlier changes don't count.
    bool waitFor(AuthChangeEvent event, int timeoutMs = 5000, qsizetype from = 0)
    {
        return waitUntil([&] { return has(event, from); }, timeoutMs);
    }
    bool has(AuthChangeEvent event, qsizetype from = 0) const
    {
        return std::any_of(changes.begin() + std::min(from, changes.size()), changes.end(),
                           [&](const AuthStateChange& c) { return c.event == event; });
    }
    std::optional<AuthStateChange> last(AuthChangeEvent event) const
    {
        for (auto it = changes.rbegin(); it != changes.rend(); ++it)
            if (it->event == event)
                return *it;
        return std::nullopt;
    }
    QList<AuthStateChange> changes;
};

struct RawReply {
    int status = 0;
    QByteArray body;
    QByteArray location;
};

// A plain HTTP request to the emulator, outside the client (what a browser or another device does).
inline RawReply rawRequest(const QByteArray& method, const QUrl& url,
                           const QList<QPair<QByteArray, QByteArray>>& headers = {}, const QByteArray& body = {})
{
    QNetworkAccessManager nam;
    nam.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    QNetworkRequest request(url);
    for (const auto& [k, v] : headers)
        request.setRawHeader(k, v);
    if (!body.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    QNetworkReply* reply = nam.sendCustomRequest(request, method, body);
    waitUntil([&] { return reply->isFinished(); }, 5000);
    RawReply out;
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    out.body = reply->readAll();
    out.location = reply->rawHeader("Location");
    delete reply;
    return out;
}

} // namespace korvane::test
