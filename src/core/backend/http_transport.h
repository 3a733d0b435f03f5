#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>
#include <utility>

namespace korvane {

// One HTTP exchange as the backend client asks for it.
struct HttpRequest {
    QByteArray method;
    QUrl url;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;             // sent only when not empty
    int timeoutMs = 15000;       // total deadline
    qint64 maxResponseBytes = 0; // a longer answer is aborted while it arrives
};

struct HttpReply {
    int status = 0; // 0: no answer
    QByteArray body;
    QString errorString;
    bool timedOut = false;
    bool tooLarge = false;
    bool disposed = false; // the transport went away before the answer
};

// The HTTP client under the backend client. Its implementation (QtNetwork's) lives in the network
// module, which the console loads after its first frame; the sign-in window starts without it.
class HttpTransport {
public:
    virtual ~HttpTransport() = default;
    // Completes from the event loop. Destroying the transport completes every exchange still
    // under way at once, with disposed set; the caller must not touch the transport afterwards.
    virtual QCoro::Task<HttpReply> send(HttpRequest request) = 0;
};

} // namespace korvane
