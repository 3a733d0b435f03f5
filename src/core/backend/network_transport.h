#pragma once

#include "core/backend/http_transport.h"

#include <memory>
#include <vector>

class QNetworkAccessManager;

namespace korvane {

// HTTP over QtNetwork: redirects are not followed, and each exchange has its deadline and its
// limit on the answer's size.
class NetworkTransport : public HttpTransport {
public:
    NetworkTransport();
    ~NetworkTransport() override;

    QCoro::Task<HttpReply> send(HttpRequest request) override;

private:
    struct Wait;

    std::unique_ptr<QNetworkAccessManager> m_network;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    // Exchanges waiting for their replies; the destructor finishes those still on the wire.
    std::vector<std::shared_ptr<Wait>> m_waits;
};

} // namespace korvane
