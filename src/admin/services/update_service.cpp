#include "admin/services/update_service.h"

#include "core/foundation/errors.h"
#include "core/platform/debug_console.h"
#include "core/platform/settings.h"
#include "admin/services/reply_deadline.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScopeGuard>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <qcoronetworkreply.h>

namespace korvane {

namespace {

const Json& requireKey(const Json& object, const char* key)
{
    auto it = object.find(key);
    if (it == object.end())
        throw FormatException(QStringLiteral("Missing key \"%1\" in version manifest").arg(key));
    return *it;
}

QString requireString(const Json& object, const char* key)
{
    const Json& v = requireKey(object, key);
    if (!v.is_string())
        throw FormatException(QStringLiteral("\"%1\" must be a string").arg(key));
    return QString::fromStdString(v.get<std::string>());
}

void optionalOfType(const Json& object, const char* key, bool (Json::*isType)() const noexcept, const char* type)
{
    auto it = object.find(key);
    if (it != object.end() && !it->is_null() && !((*it).*isType)())
        throw FormatException(QStringLiteral("\"%1\" must be %2 or null").arg(key, type));
}

QList<long long> versionParts(const QString& version)
{
    QList<long long> parts;
    for (const QString& part : version.split(QLatin1Char('.'))) {
        // ASCII digits only: toLongLong alone would take blanks and signs.
        const bool digits = !part.isEmpty() && std::all_of(part.begin(), part.end(), [](QChar c) {
            return c >= QLatin1Char('0') && c <= QLatin1Char('9');
        });
        bool ok = false;
        const long long n = digits ? part.toLongLong(&ok) : 0;
        if (!ok)
            throw FormatException(
                QStringLiteral("Invalid version part \"%1\" in %2").arg(part.left(40), version.left(80)));
        parts << n;
    }
    return parts;
}

struct Fetched {
    bool timedOut = false;
    bool tooLarge = false;
    int status = 0;
    QString errorString;
    QByteArray body;
};

QCoro::Task<Fetched> fetch(QUrl url, int timeoutMs)
{
    // Deleted later: the check resumes inside the reply's own signals.
    auto* manager = new QNetworkAccessManager;
    const auto cleanup = qScopeGuard([manager] { manager->deleteLater(); });
    QNetworkRequest request{url};
    // The manifest is read from the configured address only.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = manager->get(request);
    Fetched out;
    const auto watch = [&out, reply](qint64 received) {
        if (received > UpdateService::maxManifestBytes && !out.tooLarge) {
            out.tooLarge = true;
            reply->abort();
        }
    };
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [watch](qint64 received, qint64 total) { watch(std::max(received, total)); });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [watch, reply] { watch(reply->bytesAvailable()); });
    const auto timedOut = abortAfter(reply, std::chrono::milliseconds(timeoutMs));
    co_await qCoro(reply).waitForFinished();
    if (*timedOut) {
        out.timedOut = true;
        co_return out;
    }
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (out.tooLarge)
        co_return out;
    out.errorString = reply->errorString();
    if (reply->error() != QNetworkReply::NoError && out.status == 0)
        co_return out;
    out.errorString.clear();
    out.body = reply->readAll();
    co_return out;
}

} // namespace

UpdateInfo UpdateInfo::fromJson(const Json& manifest)
{
    if (!manifest.is_object())
        throw FormatException(QStringLiteral("Version manifest is not a JSON object"));
    UpdateInfo info;
    info.version = requireString(manifest, "version");
    if (!requireKey(manifest, "build").is_number_integer())
        throw FormatException(QStringLiteral("\"build\" must be an integer"));
    info.releaseDate = requireString(manifest, "releaseDate");
    info.downloadUrl = requireString(manifest, "downloadUrl");
    const Json& changelog = requireKey(manifest, "changelog");
    if (!changelog.is_array())
        throw FormatException(QStringLiteral("\"changelog\" must be an array"));
    for (const Json& line : changelog) {
        if (!line.is_string())
            throw FormatException(QStringLiteral("\"changelog\" entries must be strings"));
        info.changelog << QString::fromStdString(line.get<std::string>());
    }
    optionalOfType(manifest, "mandatory", &Json::is_boolean, "a boolean");
    optionalOfType(manifest, "minVersion", &Json::is_string, "a string");
    return info;
}

bool UpdateService::_isNewerVersion(const QString& current, const QString& latest)
{
    const QList<long long> a = versionParts(current);
    const QList<long long> b = versionParts(latest);
    for (int i = 0; i < 3; ++i) {
        if (i >= a.size() || i >= b.size())
            throw FormatException(QStringLiteral("Cannot compare versions %1 and %2").arg(current, latest));
        if (b[i] > a[i])
            return true;
        if (b[i] < a[i])
            return false;
    }
    return false;
}

QCoro::Task<std::optional<UpdateInfo>> UpdateService::checkForUpdate(int timeoutMs)
{
    co_return (co_await checkForUpdateResult(timeoutMs)).update;
}

QCoro::Task<UpdateCheckResult> UpdateService::checkForUpdateResult(int timeoutMs)
{
    UpdateCheckResult result;
    try {
        const QString current = applicationVersion();
        if (current.isEmpty())
            throw Exception(QStringLiteral("The application's version is unknown"));
        debugPrint(QStringLiteral("[UpdateService] Current version: ") + current);

        const QString address = Settings::fromEnvironment().manifestUrl;
        if (const auto problem = Settings::manifestUrlProblem(address))
            throw ArgumentError(*problem);
        const Fetched reply = co_await fetch(QUrl(address, QUrl::StrictMode), timeoutMs);
        if (reply.timedOut)
            throw Exception(QStringLiteral("TimeoutException after %1 ms: Future not completed").arg(timeoutMs));
        if (reply.tooLarge) {
            result.failure = QStringLiteral("Failed to fetch version info: %1 (answer larger than %2 bytes)")
                                 .arg(reply.status)
                                 .arg(maxManifestBytes);
            debugPrint(QStringLiteral("[UpdateService] ") + result.failure);
            co_return result;
        }
        if (!reply.errorString.isEmpty())
            throw Exception(reply.errorString);
        if (reply.status != 200) {
            result.failure = QStringLiteral("Failed to fetch version info: ") + QString::number(reply.status);
            debugPrint(QStringLiteral("[UpdateService] ") + result.failure);
            co_return result;
        }
        Json manifest;
        try {
            manifest = parseJson(reply.body);
        } catch (const Json::exception& e) {
            throw FormatException(QString::fromUtf8(e.what()));
        }
        if (!manifest.is_object())
            throw FormatException(QStringLiteral("Version manifest is not a JSON object"));
        const QString latest = requireString(manifest, "version");
        debugPrint(QStringLiteral("[UpdateService] Latest version: ") + latest);
        if (_isNewerVersion(current, latest))
            result.update = UpdateInfo::fromJson(manifest);
        co_return result;
    } catch (const std::exception& e) {
        result.failure = QStringLiteral("Error checking for update: ") + errorText(e);
    } catch (...) {
        result.failure = QStringLiteral("Error checking for update: unknown error");
    }
    debugPrint(QStringLiteral("[UpdateService] ") + result.failure);
    co_return result;
}

} // namespace korvane
