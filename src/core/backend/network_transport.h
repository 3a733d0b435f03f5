#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>
#include <memory>
#include <utility>
#include <vector>

class QNetworkAccessManager;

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

// The backend client's HTTP over QtNetwork: redirects are not followed, and each exchange has its
// deadline and its limit on the answer's size.
class NetworkTransport {
public:
    NetworkTransport();
    // Completes every exchange still under way at once, with disposed set.
    ~NetworkTransport();

    // Completes from the event loop. The caller must not touch the transport once it is gone.
    QCoro::Task<HttpReply> send(HttpRequest request);

private:
    struct Wait;

    std::unique_ptr<QNetworkAccessManager> m_network;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    // Exchanges waiting for their replies; the destructor finishes those still on the wire.
    std::vector<std::shared_ptr<Wait>> m_waits;
};

} // namespace korvane
