#include "admin/services/update_service.h"

#include "core/foundation/errors.h"
#include "core/platform/debug_console.h"
#include "core/platform/settings.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUrl>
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
        bool ok = false;
        const long long n = part.toLongLong(&ok);
        if (!ok)
            throw FormatException(QStringLiteral("Invalid version part \"%1\" in %2").arg(part, version));
        parts << n;
    }
    return parts;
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

QCoro::Task<std::optional<UpdateInfo>> UpdateService::checkForUpdate()
{
    try {
        const QString current = applicationVersion();
        if (current.isEmpty())
            throw Exception(QStringLiteral("The application's version is unknown"));
        debugPrint(QStringLiteral("[UpdateService] Current version: ") + current);

        QNetworkAccessManager manager;
        QNetworkRequest request{QUrl(Settings::fromEnvironment().manifestUrl)};
        QNetworkReply* reply = manager.get(request);
        const bool finished = co_await qCoro(reply).waitForFinished(std::chrono::milliseconds(timeoutMs));
        std::unique_ptr<QNetworkReply> owned(reply);
        if (!finished) {
            reply->abort();
            throw Exception(QStringLiteral("TimeoutException after 0:00:10.000000: Future not completed"));
        }
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError && status == 0)
            throw Exception(reply->errorString());
        const QByteArray body = reply->readAll();
        if (status != 200) {
            debugPrint(QStringLiteral("[UpdateService] Failed to fetch version info: ") + QString::number(status));
            co_return std::nullopt;
        }
        Json manifest;
        try {
            manifest = Json::parse(body.constData(), body.constData() + body.size());
        } catch (const Json::exception& e) {
            throw FormatException(QString::fromUtf8(e.what()));
        }
        if (!manifest.is_object())
            throw FormatException(QStringLiteral("Version manifest is not a JSON object"));
        const QString latest = requireString(manifest, "version");
        debugPrint(QStringLiteral("[UpdateService] Latest version: ") + latest);
        if (_isNewerVersion(current, latest))
            co_return UpdateInfo::fromJson(manifest);
        co_return std::nullopt;
    } catch (const std::exception& e) {
        debugPrint(QStringLiteral("[UpdateService] Error checking for update: ") + errorText(e));
    } catch (...) {
        debugPrint(QStringLiteral("[UpdateService] Error checking for update: unknown error"));
    }
    co_return std::nullopt;
}

} // namespace korvane
