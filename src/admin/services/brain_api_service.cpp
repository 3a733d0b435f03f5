#include "admin/services/brain_api_service.h"

#include "core/foundation/errors.h"
#include "core/platform/debug_console.h"
#include "core/platform/settings.h"
#include "admin/services/brain_api_service_internal.h"

#include <QNetworkAccessManager>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>

namespace korvane {

namespace brain_api {

Json parseObject(const QByteArray& text)
{
    Json value;
    try {
        value = parseJson(text);
    } catch (const Json::exception& e) {
        throw FormatException(QString::fromUtf8(e.what()));
    }
    if (!value.is_object())
        throw TypeError(QStringLiteral("expected a JSON object, got %1").arg(jsonKindName(value)));
    return value;
}

} // namespace brain_api

namespace {

using brain_api::parseObject;

const QString kLog = QStringLiteral("[BrainAPI] ");

// "[BrainAPI] Received message: " + the start of the message + "...", in one allocation.
QString receivedLine(QStringView shown)
{
    static const QString head = QStringLiteral("[BrainAPI] Received message: ");
    QString line;
    line.reserve(head.size() + shown.size() + 3);
    line.append(head).append(shown).append(QLatin1String("..."));
    return line;
}

} // namespace

QString toString(BrainConnectionState state)
{
    switch (state) {
    case BrainConnectionState::disconnected:
        return QStringLiteral("BrainConnectionState.disconnected");
    case BrainConnectionState::connecting:
        return QStringLiteral("BrainConnectionState.connecting");
    case BrainConnectionState::connected:
        return QStringLiteral("BrainConnectionState.connected");
    case BrainConnectionState::error:
        return QStringLiteral("BrainConnectionState.error");
    }
    return QString();
}

BrainApiService::Config BrainApiService::Config::defaults()
{
    Config c;
    c.host = Settings::fromEnvironment().brainPcHost;
    return c;
}

BrainApiService::BrainApiService(QObject* parent) : BrainApiService(Config::defaults(), parent) {}

BrainApiService::BrainApiService(Config config, QObject* parent)
    : QObject(parent), m_config(std::move(config)), m_network(new QNetworkAccessManager(this))
{
    const QString authority = m_config.host + QLatin1Char(':') + QString::number(m_config.port);
    m_baseUrl = QStringLiteral("http://") + authority;
    m_wsUrl = QStringLiteral("ws://") + authority + QStringLiteral("/ws");
    m_silenceTimer = new QTimer(this);
    m_silenceTimer->setSingleShot(true);
    m_silenceTimer->setTimerType(Qt::PreciseTimer);
    m_silenceTimer->setInterval(m_config.silenceTimeout);
    QObject::connect(m_silenceTimer, &QTimer::timeout, this, &BrainApiService::_onSilence);
}

BrainApiService::~BrainApiService()
{
    if (!m_isDisposed)
        dispose();
}

// ---- metrics stream ----

void BrainApiService::_updateConnectionState(BrainConnectionState state)
{
    if (state == m_connectionState)
        return;
    m_connectionState = state;
    emit connectionStateChanged(state);
}

void BrainApiService::connect()
{
    if (m_isDisposed)
        return;
    // Only the newest channel is kept; the old one goes quietly.
    _dropChannel(true);
    _updateConnectionState(BrainConnectionState::connecting);
    try {
        auto* channel = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
        // Qt closes the link on a larger message instead of buffering it.
        channel->setMaxAllowedIncomingMessageSize(quint64(m_config.maxMessageBytes));
        channel->setMaxAllowedIncomingFrameSize(quint64(m_config.maxMessageBytes));
        m_channel = channel;
        m_handshakeDone = false;
        const quint64 generation = ++m_channelGeneration;
        auto current = [this, generation] { return generation == m_channelGeneration && m_channel; };
        QObject::connect(channel, &QWebSocket::connected, this, [this, current] {
            if (current())
                _onHandshakeDone();
        });
        QObject::connect(channel, &QWebSocket::textMessageReceived, this, [this, current](const QString& message) {
            if (!current())
                return;
            m_silenceTimer->start();
            _handleWebSocketMessage(message);
        });
        QObject::connect(channel, &QWebSocket::binaryMessageReceived, this, [this, current](const QByteArray& message) {
            if (!current())
                return;
            m_silenceTimer->start();
            _handleWebSocketBinaryMessage(message);
        });
        // Qt 6.4 names the signal error(); errorOccurred comes with 6.5.
        QObject::connect(channel, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this,
                         [this, current, channel](QAbstractSocket::SocketError) {
                             if (!current())
                                 return;
                             if (m_handshakeDone)
                                 _handleWebSocketError(channel->errorString());
                             else
                                 _failHandshake(channel->errorString());
                         });
        // The end of the stream comes after any error of the same failure: Qt reports a refused
        // connection as disconnected first, then the error.
        QObject::connect(
            channel, &QWebSocket::disconnected, this,
            [this, current, channel] {
                if (!current())
                    return;
                if (!m_handshakeDone) {
                    _failHandshake(channel->errorString().isEmpty()
                                       ? QStringLiteral("Connection closed before the handshake completed")
                                       : channel->errorString());
                    return;
                }
                if (channel->closeCode() == QWebSocketProtocol::CloseCodeTooMuchData)
                    debugPrint(
                        kLog +
                        QStringLiteral("Link dropped: a message passed the %1-byte cap").arg(m_config.maxMessageBytes));
                _handleWebSocketDone();
            },
            Qt::QueuedConnection);
        const QUrl url(m_wsUrl);
        if (!url.isValid())
            throw FormatException(QStringLiteral("Invalid WebSocket address: ") + m_wsUrl);
        channel->open(url);
        // Bounds the handshake too: a server that accepts and never answers is an error.
        if (m_channel == channel)
            m_silenceTimer->start();
    } catch (const std::exception& e) {
        debugPrint(kLog + QStringLiteral("Connection failed: ") + errorText(e));
        _dropChannel(true);
        _updateConnectionState(BrainConnectionState::error);
        _scheduleReconnect();
    }
}

// The state is connected only once the server has answered the upgrade.
void BrainApiService::_onHandshakeDone()
{
    m_handshakeDone = true;
    m_silenceTimer->start();
    _updateConnectionState(BrainConnectionState::connected);
    debugPrint(kLog + QStringLiteral("WebSocket connected"));
}

void BrainApiService::_failHandshake(const QString& error)
{
    // The channel goes first, so that its later error or end is not reported a second time.
    _dropChannel(true);
    _handleWebSocketError(error);
}

void BrainApiService::_dropChannel(bool abort)
{
    m_silenceTimer->stop();
    if (!m_channel)
        return;
    QWebSocket* channel = m_channel;
    m_channel = nullptr;
    m_handshakeDone = false;
    QObject::disconnect(channel, nullptr, this, nullptr);
    if (abort)
        channel->abort();
    else
        channel->close();
    channel->deleteLater();
}

void BrainApiService::_scheduleReconnect()
{
    if (m_isDisposed || m_reconnectTimer)
        return;
    m_reconnectTimer = new QTimer(this);
    m_reconnectTimer->setSingleShot(true);
    m_reconnectTimer->setTimerType(Qt::PreciseTimer); // a coarse timer may fire up to 5 % early
    QObject::connect(m_reconnectTimer, &QTimer::timeout, this, &BrainApiService::_onReconnectTimer);
    m_reconnectTimer->start(m_config.reconnectDelay);
}

void BrainApiService::_onReconnectTimer()
{
    if (m_reconnectTimer) {
        m_reconnectTimer->deleteLater();
        m_reconnectTimer = nullptr;
    }
    if (m_isDisposed || m_connectionState == BrainConnectionState::connected)
        return;
    // A handshake already under way (a connect since the loss) reports its own outcome.
    if (m_connectionState == BrainConnectionState::connecting && m_channel)
        return;
    debugPrint(kLog + QStringLiteral("Attempting reconnection..."));
    connect();
}

void BrainApiService::_handleWebSocketError(const QString& error)
{
    debugPrint(kLog + QStringLiteral("WebSocket error: ") + error);
    _updateConnectionState(BrainConnectionState::error);
    _scheduleReconnect();
}

void BrainApiService::_handleWebSocketDone()
{
    m_silenceTimer->stop();
    debugPrint(kLog + QStringLiteral("WebSocket closed"));
    _updateConnectionState(BrainConnectionState::disconnected);
    _scheduleReconnect();
}

// A link that stays open without frames (a stalled peer or network) is dropped like a closed
// one: same state change and the one pending reconnect. Before the handshake has been answered
// the same silence is the handshake's failure.
void BrainApiService::_onSilence()
{
    if (!m_channel)
        return;
    const QString limit = QString::number(m_config.silenceTimeout.count());
    if (!m_handshakeDone) {
        _failHandshake(QStringLiteral("No answer to the handshake within %1 ms").arg(limit));
        return;
    }
    _dropChannel(true);
    debugPrint(kLog + QStringLiteral("Link dropped: no frame for %1 ms").arg(limit));
    _handleWebSocketDone();
}

void BrainApiService::_handleWebSocketMessage(const QString& message)
{
    const char* step = "decode";
    std::optional<HardwareMetrics> metrics;
    try {
        // Cut before a surrogate pair rather than through it.
        qsizetype shown = qMin<qsizetype>(message.size(), 200);
        if (shown == 200 && message.size() > 200 && message.at(199).isHighSurrogate())
            shown = 199;
        debugPrint(receivedLine(QStringView(message).left(shown)));
        const QByteArray utf8 = message.toUtf8();
        const Json data = parseObject(utf8);
        const auto type = data.find("type");
        if (type != data.end() && type->is_string() && type->get_ref<const std::string&>() == "HardwareMetrics") {
            static const QString processing = kLog + QStringLiteral("Processing HardwareMetrics message");
            debugPrint(processing);
            step = "_convertBrainApiToAppFormat";
            const Json converted = _convertBrainApiToAppFormat(data, m_config.host);
            step = "HardwareMetrics::fromJson";
            metrics = HardwareMetrics::fromJson(converted);
        } else {
            QString typeText = QStringLiteral("null");
            if (type != data.end() && !type->is_null())
                typeText = type->is_string() ? QString::fromStdString(type->get<std::string>())
                                             : QString::fromStdString(type->dump());
            debugPrint(kLog + QStringLiteral("Ignoring non-metrics message: ") + typeText);
        }
    } catch (...) {
        // Nothing may escape into the event loop: a bad frame is logged and dropped.
        debugPrint(kLog + QStringLiteral("Failed to parse metrics: ") + errorText(std::current_exception()));
        debugPrint(kLog + QStringLiteral("Stack: ") + QLatin1String(step) +
                   QStringLiteral(" < BrainApiService::_handleWebSocketMessage"));
        return;
    }
    if (metrics) {
        emit metricsReceived(*metrics);
        static const QString processed = kLog + QStringLiteral("Metrics processed successfully");
        debugPrint(processed);
    }
}

void BrainApiService::_handleWebSocketBinaryMessage(const QByteArray& message)
{
    // Shown as its list of bytes, as far as the log line reaches.
    QString shown = QStringLiteral("[");
    for (qsizetype i = 0; i < message.size() && shown.size() < 200; ++i) {
        if (i)
            shown += QStringLiteral(", ");
        shown += QString::number(quint8(message[i]));
    }
    shown += QLatin1Char(']');
    debugPrint(receivedLine(QStringView(shown).left(200)));
    debugPrint(
        kLog + QStringLiteral("Failed to parse metrics: ") +
        TypeError(QStringLiteral("message is not text (binary frame of %1 bytes)").arg(message.size())).toString());
    debugPrint(kLog + QStringLiteral("Stack: decode < BrainApiService::_handleWebSocketMessage"));
}

void BrainApiService::disconnect()
{
    if (m_reconnectTimer) {
        m_reconnectTimer->stop();
        m_reconnectTimer->deleteLater();
        m_reconnectTimer = nullptr;
    }
    _dropChannel(false);
    _updateConnectionState(BrainConnectionState::disconnected);
}

void BrainApiService::dispose()
{
    if (m_isDisposed)
        return;
    m_isDisposed = true;
    disconnect();
    emit streamsClosed();
}

} // namespace korvane
