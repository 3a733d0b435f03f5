// The HTTP requests of BrainApiService.
#include "admin/services/brain_api_service.h"

#include "core/foundation/errors.h"
#include "admin/services/brain_api_service_internal.h"
#include "admin/services/metrics_history_reader.h"
#include "admin/services/reply_deadline.h"

#include <QCoroNetworkReply>
#include <QCoroTimer>
#include <QDeadlineTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <memory>

namespace korvane {

namespace {

using brain_api::parseObject;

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

// A path segment percent-encoded, "/" included, so it cannot add or change a segment.
QString segment(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString queryComponent(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// QUrl decodes "%2E" back to a dot and the request then resolves "." and ".." segments away, so
// a name made of such a segment would reach another path: it is refused before any request.
void requireNoDotSegments(const QString& pathAndQuery)
{
    const QStringView path = QStringView(pathAndQuery).left(pathAndQuery.indexOf(QLatin1Char('?')));
    for (const QStringView part : path.split(QLatin1Char('/')))
        if (part == QLatin1String(".") || part == QLatin1String(".."))
            throw ArgumentError(QStringLiteral("\"") + part.toString() +
                                QStringLiteral("\" cannot be sent as a path segment"));
}

// Aborts the reply as soon as its announced or received size passes cap, so that an oversized
// answer is never buffered whole; the flag tells the abort from other failures.
std::shared_ptr<bool> abortWhenOver(QNetworkReply* reply, qint64 cap)
{
    auto tooLarge = std::make_shared<bool>(false);
    auto check = [reply, tooLarge, cap](qint64 size) {
        if (!*tooLarge && size > cap) {
            *tooLarge = true;
            reply->abort();
        }
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, check] {
        bool known = false;
        const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known)
            check(length);
    });
    // Nothing is read before the end, so what is available is all that was received.
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, check] { check(reply->bytesAvailable()); });
    return tooLarge;
}

// Aborts the reply once timeout has passed, never before: a coarse timer (QCoro's own wait uses
// one) may fire up to 5 % early, so the timer is precise and checks the deadline as well. The
// abort also gives the connection back, as Qt queues further requests to the host behind it.
struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const
    {
        if (reply)
            reply->deleteLater();
    }
};

} // namespace

std::chrono::milliseconds BrainApiService::_scaled(std::chrono::milliseconds timeout) const
{
    return std::chrono::milliseconds(qMax<qint64>(1, qint64(double(timeout.count()) * m_config.timeoutScale)));
}

QCoro::Task<BrainApiService::Answer> BrainApiService::_send(QString method, QString pathAndQuery, bool jsonContentType,
                                                            std::chrono::milliseconds timeout)
{
    requireNoDotSegments(pathAndQuery);
    const QUrl url = QUrl::fromEncoded((m_baseUrl + pathAndQuery).toUtf8(), QUrl::StrictMode);
    if (!url.isValid())
        throw ClientException(QStringLiteral("Invalid address: ") + m_baseUrl + pathAndQuery);
    QNetworkRequest request(url);
    // No cookies are kept or sent between requests.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // A redirect is an answer like any other status, never followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Qt always sends a User-Agent and an Accept-Language of its own; compression is the one default
    // it lets us switch off, and then no compressed answer can unfold past the size cap.
    request.setRawHeader(QByteArrayLiteral("Accept-Encoding"), QByteArrayLiteral("identity"));
    if (jsonContentType)
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // A custom POST keeps Qt from adding a form content type of its own.
    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(
        method == QLatin1String("GET") ? m_network->get(request)
                                       : m_network->sendCustomRequest(request, method.toLatin1(), QByteArray()));
    QPointer<QNetworkReply> guard(reply.get());
    const qint64 cap = m_config.maxMessageBytes;
    const auto tooLarge = abortWhenOver(reply.get(), cap);
    // The deadline's abort also gives the connection back: Qt queues further requests behind
    // open ones to the same host.
    const auto timedOut = abortAfter(reply.get(), timeout);
    co_await qCoro(reply.get()).waitForFinished();
    if (!guard) {
        (void)reply.release();
        throw ClientException(QStringLiteral("Request cancelled"));
    }
    if (*tooLarge)
        throw ClientException(QStringLiteral("Answer larger than %1 bytes").arg(cap));
    if (*timedOut)
        throw TimeoutException(timeout);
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
    try {
        Answer answer = co_await _send(QStringLiteral("GET"), path, false, _scaled(kHistoryTimeout));
        if (answer.status != 200)
            throw Exception(prefix + QString::number(answer.status));
        // A week is 60,000 points: read in steps, the event loop turning between them.
        MetricsHistoryReader reader(std::move(answer.body));
        while (!reader.step())
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        co_return reader.take();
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
