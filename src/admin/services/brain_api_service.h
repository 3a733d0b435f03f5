#pragma once

#include "core/foundation/date_time.h"
#include "core/foundation/json.h"
#include "admin/brain_pc/hardware_metrics.h"
#include "admin/brain_pc/service_status.h"

#include <QCoroTask>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <memory>

class QNetworkAccessManager;
class QNetworkRequest;
class QTimer;
class QWebSocket;

namespace korvane {

// The state of the metrics connection.
enum class BrainConnectionState { disconnected, connecting, connected, error };

// "BrainConnectionState.connected"
QString toString(BrainConnectionState state);

// The console's client of the Brain PC server: the live metrics WebSocket with its connection
// state and automatic reconnection, and the HTTP requests of the server's API.
//
// The two broadcast streams are signals: metricsReceived (one per metrics frame) and
// connectionStateChanged (on every change). Each event reaches the receivers connected at that
// moment; nothing is replayed. streamsClosed is emitted once by dispose: both streams end there.
class BrainApiService : public QObject {
    Q_OBJECT
public:
    // Request time-outs, total deadlines from sending to the complete answer.
    static constexpr std::chrono::milliseconds kReadTimeout{5000}; // GET lists, info, logs
    static constexpr std::chrono::milliseconds kContainerActionTimeout{10000};
    static constexpr std::chrono::milliseconds kHistoryTimeout{10000};
    static constexpr std::chrono::milliseconds kServiceActionTimeout{15000};
    static constexpr std::chrono::milliseconds kReconnectDelay{5000};
    // Three push intervals without a frame: the link counts as dropped.
    static constexpr std::chrono::milliseconds kSilenceTimeout{15000};
    // Far beyond any real answer or frame; larger ones are refused.
    static constexpr qint64 kMaxMessageBytes = 16 * 1024 * 1024;
    static constexpr quint16 kPort = 8080;

    // Where and how the service connects. The product uses defaults(); tests point it at a local
    // server on an ephemeral port and may shorten the reconnect delay, the time-outs and the cap.
    struct Config {
        QString host;
        quint16 port = kPort;
        std::chrono::milliseconds reconnectDelay = kReconnectDelay;
        double timeoutScale = 1.0; // multiplies every request time-out
        std::chrono::milliseconds silenceTimeout = kSilenceTimeout;
        qint64 maxMessageBytes = kMaxMessageBytes; // HTTP answer bodies and WebSocket messages
        static Config defaults();                  // host from Settings::fromEnvironment().brainPcHost
    };

    explicit BrainApiService(QObject* parent = nullptr);
    explicit BrainApiService(Config config, QObject* parent = nullptr);
    ~BrainApiService() override;

    // "http://<host>:8080" and "ws://<host>:8080/ws".
    const QString& baseUrl() const { return m_baseUrl; }
    const QString& wsUrl() const { return m_wsUrl; }
    const QString& host() const { return m_config.host; }

    BrainConnectionState connectionState() const { return m_connectionState; }
    bool isDisposed() const { return m_isDisposed; }
    bool hasChannel() const { return m_channel != nullptr; }
    bool hasPendingReconnect() const { return m_reconnectTimer != nullptr; }

    // Opens the metrics channel (closing an earlier one); returns without waiting for the server.
    void connect();
    // Cancels the pending reconnect and closes the channel; state disconnected.
    void disconnect();
    // Ends the service for good: disconnect, then both streams end. Later connects do nothing.
    void dispose();

    // Asynchronous requests. The map results are JSON objects. Each fails with an Exception whose
    // message names the operation; the service actions never fail but return an unsuccessful result.
    QCoro::Task<Json> getSystemInfo();
    QCoro::Task<Json> getDockerContainers();
    QCoro::Task<Json> getDockerLogs(QString containerId);
    QCoro::Task<Json> controlDockerContainer(QString containerId, QString action);
    QCoro::Task<ServiceListResponse> getServicesStatus();
    QCoro::Task<ServiceActionResult> startService(QString serviceName);
    QCoro::Task<ServiceActionResult> stopService(QString serviceName);
    QCoro::Task<ServiceActionResult> restartService(QString serviceName);
    QCoro::Task<MetricsHistory> getMetricsHistory(DateTime start, DateTime end);

signals:
    void metricsReceived(const korvane::HardwareMetrics& metrics);
    void connectionStateChanged(korvane::BrainConnectionState state);
    void streamsClosed();

private:
    friend struct BrainApiServiceTestAccess; // tests, benchmark and fuzzer drive the frame handler

    void _updateConnectionState(BrainConnectionState state);
    void _scheduleReconnect();
    void _onReconnectTimer();
    void _handleWebSocketMessage(const QString& message);
    void _handleWebSocketBinaryMessage(const QByteArray& message);
    void _handleWebSocketError(const QString& error);
    void _handleWebSocketDone();
    void _onHandshakeDone();
    // A handshake that failed (refused, cut or unanswered): one error, then the one reconnect.
    void _failHandshake(const QString& error);
    void _onSilence();
    // Lets go of the current channel without hearing from it again.
    void _dropChannel(bool abort);
    // The JSON object of a HardwareMetrics record from a decoded metrics frame; throws TypeError
    // or FormatException. host fills in a missing "ip".
    static Json _convertBrainApiToAppFormat(const Json& frame, const QString& host);

    // One GET or POST, answered with the status and the body text; throws on time-out or a
    // network failure.
    struct Answer {
        int status = 0;
        QByteArray body;
    };
    QCoro::Task<Answer> _send(QString method, QString pathAndQuery, bool jsonContentType,
                              std::chrono::milliseconds timeout);
    QCoro::Task<Json> _getObject(QString pathAndQuery, QString prefix, std::chrono::milliseconds timeout,
                                 QString method = QStringLiteral("GET"));
    QCoro::Task<ServiceActionResult> _serviceAction(QString serviceName, QString action);
    std::chrono::milliseconds _scaled(std::chrono::milliseconds timeout) const;

    Config m_config;
    QString m_baseUrl;
    QString m_wsUrl;
    QWebSocket* m_channel = nullptr;
    quint64 m_channelGeneration = 0; // handlers of replaced channels fall silent
    bool m_handshakeDone = false;    // the current channel's server has answered the upgrade
    QTimer* m_reconnectTimer = nullptr;
    // Restarted by every frame of the current channel; before that it bounds the handshake.
    QTimer* m_silenceTimer = nullptr;
    bool m_isDisposed = false;
    BrainConnectionState m_connectionState = BrainConnectionState::disconnected;
    QNetworkAccessManager* m_network = nullptr;
};

} // namespace korvane

Q_DECLARE_METATYPE(korvane::BrainConnectionState)
