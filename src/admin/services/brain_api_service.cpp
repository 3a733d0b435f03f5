#include "services/brain_api_service.h"

#include "foundation/errors.h"
#include "platform/debug_console.h"
#include "platform/settings.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>
#include <memory>

namespace korvane {

namespace {

const QString kLog = QStringLiteral("[BrainAPI] ");
constexpr double kGiB = 1073741824.0;
constexpr double kMebibit = 1048576.0;

// The HTTP client's own failure (connection refused, host not found, ...).
class ClientException : public Error {
public:
    using Error::Error;
    QString toString() const override { return QStringLiteral("ClientException: ") + message(); }
};

// A request that did not complete within its deadline.
class TimeoutException : public Error {
public:
    explicit TimeoutException(std::chrono::milliseconds after)
        : Error(QStringLiteral("Future not completed")), m_after(after)
    {
    }
    QString toString() const override
    {
        const auto ms = m_after.count();
        return QStringLiteral("TimeoutException after %1:%2:%3.%4: %5")
            .arg(ms / 3600000)
            .arg((ms / 60000) % 60, 2, 10, QLatin1Char('0'))
            .arg((ms / 1000) % 60, 2, 10, QLatin1Char('0'))
            .arg((ms % 1000) * 1000, 6, 10, QLatin1Char('0'))
            .arg(message());
    }

private:
    std::chrono::milliseconds m_after;
};

QString kindName(const Json& v)
{
    switch (v.type()) {
    case Json::value_t::object:
        return QStringLiteral("object");
    case Json::value_t::array:
        return QStringLiteral("array");
    case Json::value_t::string:
        return QStringLiteral("string");
    case Json::value_t::boolean:
        return QStringLiteral("boolean");
    case Json::value_t::null:
        return QStringLiteral("null");
    default:
        return v.is_number() ? QStringLiteral("number") : QStringLiteral("binary");
    }
}

[[noreturn]] void frameKindError(const char* where, const char* expected, const Json& got)
{
    throw TypeError(QStringLiteral("frame member %1: expected %2, got %3")
                        .arg(QLatin1String(where), QLatin1String(expected), kindName(got)));
}

const Json& emptyObject()
{
    static const Json empty = Json::object();
    return empty;
}
const Json& emptyArray()
{
    static const Json empty = Json::array();
    return empty;
}

// A member holding an object: missing or null reads as an object without members.
const Json& objectMember(const Json& parent, const char* key)
{
    const auto it = parent.find(key);
    if (it == parent.end() || it->is_null())
        return emptyObject();
    if (!it->is_object())
        frameKindError(key, "an object", *it);
    return *it;
}

const Json& arrayMember(const Json& parent, const char* key)
{
    const auto it = parent.find(key);
    if (it == parent.end() || it->is_null())
        return emptyArray();
    if (!it->is_array())
        frameKindError(key, "an array", *it);
    return *it;
}

// A missing or null number counts as 0.
double _toDouble(const Json& value, const char* where)
{
    if (value.is_number_float())
        return value.get<double>();
    if (value.is_number_integer())
        return double(value.get<std::int64_t>());
    if (value.is_number_unsigned())
        return double(value.get<std::uint64_t>());
    if (value.is_null())
        return 0.0;
    frameKindError(where, "a number", value);
}

double numberMember(const Json& parent, const char* key)
{
    const auto it = parent.find(key);
    return it == parent.end() ? 0.0 : _toDouble(*it, key);
}

// A text member copied as it is (the record reader checks its kind), or the fallback.
Json textMember(const Json& parent, const char* key, const char* fallback)
{
    const auto it = parent.find(key);
    if (it == parent.end() || it->is_null())
        return fallback;
    return *it;
}
Json textMember(const Json& parent, const char* key, const QString& fallback)
{
    const auto it = parent.find(key);
    if (it == parent.end() || it->is_null())
        return fallback.toStdString();
    return *it;
}

// A JSON object filled in field order, without a key look-up per member.
class ObjectBuilder {
public:
    explicit ObjectBuilder(std::size_t size) : m_json(Json::value_t::object)
    {
        m_object = m_json.get_ptr<Json::object_t*>();
        m_object->reserve(size);
    }
    template <class V> ObjectBuilder& add(const char* key, V&& value)
    {
        m_object->emplace_back(key, Json(std::forward<V>(value)));
        return *this;
    }
    Json take() { return std::move(m_json); }

private:
    Json m_json;
    Json::object_t* m_object;
};

class ArrayBuilder {
public:
    explicit ArrayBuilder(std::size_t size) : m_json(Json::value_t::array)
    {
        m_array = m_json.get_ptr<Json::array_t*>();
        m_array->reserve(size);
    }
    template <class V> void add(V&& value) { m_array->emplace_back(std::forward<V>(value)); }
    Json take() { return std::move(m_json); }

private:
    Json m_json;
    Json::array_t* m_array;
};

// The frame's time in the record's ISO-8601 form. A text without a zone is read as if it were
// UTC and written without the Z: its wall-clock fields come back as they were, without two
// trips through the local time zone (each costs a look-up of the zone file), and the record
// reader takes the result as local time: the same instant as the frame's own text.
std::string normalisedTimestamp(const std::string& text)
{
    const QString value = QString::fromUtf8(text.data(), qsizetype(text.size()));
    if (const auto asUtc = DateTime::tryParse(value + QLatin1Char('Z'))) {
        QString written = asUtc->toIso8601String();
        written.chop(1);
        return written.toStdString();
    }
    return DateTime::parse(value).toIso8601String().toStdString();
}

Json parseObject(const QByteArray& text)
{
    Json value;
    try {
        value = Json::parse(text.constData(), text.constData() + text.size());
    } catch (const Json::exception& e) {
        throw FormatException(QString::fromUtf8(e.what()));
    }
    if (!value.is_object())
        throw TypeError(QStringLiteral("expected a JSON object, got %1").arg(kindName(value)));
    return value;
}

// A path segment percent-encoded, "/" included, so it cannot add or change a segment.
QString segment(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString queryComponent(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// "[BrainAPI] Received message: " + the start of the message + "...", in one allocation.
QString receivedLine(QStringView shown)
{
    static const QString head = QStringLiteral("[BrainAPI] Received message: ");
    QString line;
    line.reserve(head.size() + shown.size() + 3);
    line.append(head).append(shown).append(QLatin1String("..."));
    return line;
}

struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const
    {
        if (reply)
            reply->deleteLater();
    }
};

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
    if (m_channel) {
        // Only the newest channel is kept; the old one goes quietly.
        QWebSocket* old = m_channel;
        m_channel = nullptr;
        QObject::disconnect(old, nullptr, this, nullptr);
        old->abort();
        old->deleteLater();
    }
    _updateConnectionState(BrainConnectionState::connecting);
    try {
        auto* channel = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
        m_channel = channel;
        const quint64 generation = ++m_channelGeneration;
        auto current = [this, generation] { return generation == m_channelGeneration && m_channel; };
        QObject::connect(channel, &QWebSocket::textMessageReceived, this, [this, current](const QString& message) {
            if (current())
                _handleWebSocketMessage(message);
        });
        QObject::connect(channel, &QWebSocket::binaryMessageReceived, this, [this, current](const QByteArray& message) {
            if (current())
                _handleWebSocketBinaryMessage(message);
        });
        // Qt 6.4 names the signal error(); errorOccurred comes with 6.5.
        QObject::connect(channel, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this,
                         [this, current, channel](QAbstractSocket::SocketError) {
                             if (current())
                                 _handleWebSocketError(channel->errorString());
                         });
        // The end of the stream comes after any error of the same failure: Qt reports a refused
        // connection as disconnected first, then the error.
        QObject::connect(
            channel, &QWebSocket::disconnected, this,
            [this, current] {
                if (current())
                    _handleWebSocketDone();
            },
            Qt::QueuedConnection);
        const QUrl url(m_wsUrl);
        if (!url.isValid())
            throw FormatException(QStringLiteral("Invalid WebSocket address: ") + m_wsUrl);
        channel->open(url);
        _updateConnectionState(BrainConnectionState::connected);
        debugPrint(kLog + QStringLiteral("WebSocket connected"));
    } catch (const std::exception& e) {
        debugPrint(kLog + QStringLiteral("Connection failed: ") + errorText(e));
        _updateConnectionState(BrainConnectionState::error);
        _scheduleReconnect();
    }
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
    debugPrint(kLog + QStringLiteral("WebSocket closed"));
    _updateConnectionState(BrainConnectionState::disconnected);
    _scheduleReconnect();
}

void BrainApiService::_handleWebSocketMessage(const QString& message)
{
    const char* step = "decode";
    std::optional<HardwareMetrics> metrics;
    try {
        debugPrint(receivedLine(QStringView(message).left(200)));
        const QByteArray utf8 = message.toUtf8();
        const Json data = parseObject(utf8);
        const auto type = data.find("type");
        if (type != data.end() && type->is_string() && type->get_ref<const std::string&>() == "HardwareMetrics") {
            debugPrint(kLog + QStringLiteral("Processing HardwareMetrics message"));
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
        debugPrint(kLog + QStringLiteral("Metrics processed successfully"));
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

Json BrainApiService::_convertBrainApiToAppFormat(const Json& frame, const QString& host)
{
    if (!frame.is_object())
        frameKindError("(frame)", "an object", frame);
    const Json& cpu = objectMember(frame, "cpu");
    const Json& ram = objectMember(frame, "ram");
    const Json& gpu = objectMember(frame, "gpu");
    const Json& network = objectMember(frame, "network");
    const Json& disk = arrayMember(frame, "disk");
    const Json& temps = objectMember(frame, "temps");

    ObjectBuilder out(7);

    const auto ts = frame.find("timestamp");
    if (ts == frame.end() || ts->is_null()) {
        out.add("timestamp", DateTime::now().toIso8601String().toStdString());
    } else {
        if (!ts->is_string())
            frameKindError("timestamp", "a string", *ts);
        out.add("timestamp", normalisedTimestamp(ts->get_ref<const std::string&>()));
    }

    const Json& cores = arrayMember(cpu, "cores");
    ArrayBuilder coreList(cores.size());
    std::int64_t index = 0;
    for (const auto& core : cores)
        coreList.add(ObjectBuilder(4)
                         .add("coreId", index++)
                         .add("usagePercent", _toDouble(core, "cpu.cores"))
                         .add("temperature", 0.0)
                         .add("frequency", 3600.0)
                         .take());
    const auto coreCount = std::int64_t(cores.size());
    out.add("cpu", ObjectBuilder(6)
                       .add("usagePercent", numberMember(cpu, "usage"))
                       .add("temperature", numberMember(cpu, "temp"))
                       .add("cores", coreList.take())
                       .add("model", "AMD Ryzen 7 5700X")
                       .add("coreCount", coreCount)
                       .add("threadCount", coreCount)
                       .take());

    const double usedGb = numberMember(ram, "used") / kGiB;
    const double totalGb = numberMember(ram, "total") / kGiB;
    out.add("memory", ObjectBuilder(4)
                          .add("usedGb", usedGb)
                          .add("totalGb", totalGb)
                          .add("usagePercent", numberMember(ram, "percent"))
                          .add("availableGb", totalGb - usedGb)
                          .take());

    const double vramUsed = numberMember(gpu, "vram_used") / kGiB;
    const double vramTotal = numberMember(gpu, "vram_total") / kGiB;
    out.add("gpu", ObjectBuilder(7)
                       .add("usagePercent", numberMember(gpu, "usage"))
                       .add("temperature", numberMember(gpu, "temp"))
                       .add("vramUsedGb", vramUsed)
                       .add("vramTotalGb", vramTotal)
                       .add("vramUsagePercent", vramTotal > 0 ? vramUsed / vramTotal * 100 : 0.0)
                       .add("model", "NVIDIA Titan V")
                       .add("powerWatts", numberMember(gpu, "power_watts"))
                       .take());

    out.add("network", ObjectBuilder(6)
                           .add("rxMbps", numberMember(network, "rx_bytes_sec") * 8 / kMebibit)
                           .add("txMbps", numberMember(network, "tx_bytes_sec") * 8 / kMebibit)
                           .add("interfaceName", textMember(network, "interface", "unknown"))
                           .add("ipAddress", textMember(network, "ip", host))
                           .add("rxPackets", 0)
                           .add("txPackets", 0)
                           .take());

    ArrayBuilder disks(disk.size());
    for (const auto& d : disk) {
        if (!d.is_object())
            frameKindError("disk", "object elements", d);
        Json name = textMember(d, "name", "unknown");
        Json mountPoint = name;
        disks.add(ObjectBuilder(9)
                      .add("name", std::move(name))
                      .add("mountPoint", std::move(mountPoint))
                      .add("usedGb", numberMember(d, "used") / kGiB)
                      .add("totalGb", numberMember(d, "total") / kGiB)
                      .add("usagePercent", numberMember(d, "percent"))
                      .add("temperature", numberMember(d, "temp"))
                      .add("fsType", "ext4")
                      .add("readMbps", 0.0)
                      .add("writeMbps", 0.0)
                      .take());
    }
    out.add("disks", disks.take());

    const Json& cpuCores = arrayMember(temps, "cpu_cores");
    ArrayBuilder coreTemps(cpuCores.size());
    for (const auto& t : cpuCores)
        coreTemps.add(_toDouble(t, "temps.cpu_cores"));
    out.add("temperatures", ObjectBuilder(5)
                                .add("cpuTemp", numberMember(cpu, "temp"))
                                .add("gpuTemp", numberMember(gpu, "temp"))
                                .add("motherboardTemp", numberMember(temps, "motherboard"))
                                .add("cpuCoreTemps", coreTemps.take())
                                .add("diskTemps", Json::object())
                                .take());
    return out.take();
}

void BrainApiService::disconnect()
{
    if (m_reconnectTimer) {
        m_reconnectTimer->stop();
        m_reconnectTimer->deleteLater();
        m_reconnectTimer = nullptr;
    }
    if (m_channel) {
        QWebSocket* channel = m_channel;
        m_channel = nullptr;
        QObject::disconnect(channel, nullptr, this, nullptr);
        channel->close();
        channel->deleteLater();
    }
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

// ---- HTTP ----

std::chrono::milliseconds BrainApiService::_scaled(std::chrono::milliseconds timeout) const
{
    return std::chrono::milliseconds(qMax<qint64>(1, qint64(double(timeout.count()) * m_config.timeoutScale)));
}

QCoro::Task<BrainApiService::Answer> BrainApiService::_send(QString method, QString pathAndQuery, bool jsonContentType,
                                                            std::chrono::milliseconds timeout)
{
    const QUrl url = QUrl::fromEncoded((m_baseUrl + pathAndQuery).toUtf8(), QUrl::StrictMode);
    if (!url.isValid())
        throw ClientException(QStringLiteral("Invalid address: ") + m_baseUrl + pathAndQuery);
    QNetworkRequest request(url);
    // No cookies are kept or sent between requests.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    if (jsonContentType)
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // A custom POST keeps Qt from adding a form content type of its own.
    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(
        method == QLatin1String("GET") ? m_network->get(request)
                                       : m_network->sendCustomRequest(request, method.toLatin1(), QByteArray()));
    QPointer<QNetworkReply> guard(reply.get());
    const bool finished = co_await qCoro(reply.get()).waitForFinished(timeout);
    if (!guard) {
        (void)reply.release();
        throw ClientException(QStringLiteral("Request cancelled"));
    }
    if (!finished) {
        // Give the connection back: Qt queues further requests behind open ones to the same host.
        reply->abort();
        throw TimeoutException(timeout);
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        throw ClientException(reply->errorString());
    co_return Answer{status.toInt(), reply->readAll()};
}

QCoro::Task<Json> BrainApiService::_getObject(QString pathAndQuery, QString prefix, std::chrono::milliseconds timeout,
                                              QString method)
{
    try {
        const Answer answer = co_await _send(method, pathAndQuery, false, _scaled(timeout));
        if (answer.status != 200)
            throw Exception(prefix + QString::number(answer.status));
        co_return parseObject(answer.body);
    } catch (const std::exception& e) {
        throw Exception(prefix + errorText(e));
    }
}

QCoro::Task<Json> BrainApiService::getSystemInfo()
{
    co_return co_await _getObject(QStringLiteral("/system/info"), QStringLiteral("Failed to fetch system info: "),
                                  kReadTimeout);
}

QCoro::Task<Json> BrainApiService::getDockerContainers()
{
    co_return co_await _getObject(QStringLiteral("/docker/containers"), QStringLiteral("Failed to fetch containers: "),
                                  kReadTimeout);
}

QCoro::Task<Json> BrainApiService::getDockerLogs(QString containerId)
{
    co_return co_await _getObject(QStringLiteral("/docker/") + segment(containerId) + QStringLiteral("/logs"),
                                  QStringLiteral("Failed to fetch logs: "), kReadTimeout);
}

QCoro::Task<Json> BrainApiService::controlDockerContainer(QString containerId, QString action)
{
    co_return co_await _getObject(QStringLiteral("/docker/") + segment(containerId) + QLatin1Char('/') +
                                      segment(action),
                                  QStringLiteral("Failed to ") + action + QStringLiteral(" container: "),
                                  kContainerActionTimeout, QStringLiteral("POST"));
}

QCoro::Task<ServiceListResponse> BrainApiService::getServicesStatus()
{
    const QString prefix = QStringLiteral("Failed to fetch services: ");
    const Json object = co_await _getObject(QStringLiteral("/services/list"), prefix, kReadTimeout);
    try {
        co_return ServiceListResponse::fromJson(object);
    } catch (const std::exception& e) {
        throw Exception(prefix + errorText(e));
    }
}

QCoro::Task<MetricsHistory> BrainApiService::getMetricsHistory(DateTime start, DateTime end)
{
    const QString prefix = QStringLiteral("Failed to fetch history: ");
    const QString path = QStringLiteral("/metrics/hardware/history?start=") + queryComponent(start.toIso8601String()) +
                         QStringLiteral("&end=") + queryComponent(end.toIso8601String());
    const Json object = co_await _getObject(path, prefix, kHistoryTimeout);
    try {
        co_return MetricsHistory::fromJson(object);
    } catch (const std::exception& e) {
        throw Exception(prefix + errorText(e));
    }
}

QCoro::Task<ServiceActionResult> BrainApiService::startService(QString serviceName)
{
    co_return co_await _serviceAction(std::move(serviceName), QStringLiteral("start"));
}

QCoro::Task<ServiceActionResult> BrainApiService::stopService(QString serviceName)
{
    co_return co_await _serviceAction(std::move(serviceName), QStringLiteral("stop"));
}

QCoro::Task<ServiceActionResult> BrainApiService::restartService(QString serviceName)
{
    co_return co_await _serviceAction(std::move(serviceName), QStringLiteral("restart"));
}

QCoro::Task<ServiceActionResult> BrainApiService::_serviceAction(QString serviceName, QString action)
{
    try {
        const Answer answer =
            co_await _send(QStringLiteral("POST"),
                           QStringLiteral("/services/") + segment(serviceName) + QLatin1Char('/') + segment(action),
                           true, _scaled(kServiceActionTimeout));
        if (answer.status != 200)
            throw Exception(QStringLiteral("Service action failed: ") + QString::number(answer.status));
        co_return ServiceActionResult::fromJson(parseObject(answer.body));
    } catch (...) {
        co_return ServiceActionResult(false, serviceName, action,
                                      QStringLiteral("Error: ") + errorText(std::current_exception()));
    }
}

} // namespace korvane
