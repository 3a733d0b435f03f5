#include "core/platform/settings.h"

#include <QCoreApplication>
#include <QStringList>
#include <QSysInfo>
#include <QUrl>
#include <QtGlobal>

namespace korvane {

namespace {
QString fromEnv(const char* name, const char* fallback)
{
    if (qEnvironmentVariableIsSet(name))
        return qEnvironmentVariable(name);
    return QString::fromUtf8(fallback);
}

// host as QUrl gives it: lower case, IPv4 in dotted decimal, IPv6 without brackets.
bool isLoopbackHost(const QString& host)
{
    if (host == QLatin1String("localhost") || host == QLatin1String("::1"))
        return true;
    const QStringList parts = host.split(QLatin1Char('.'));
    if (parts.size() != 4 || parts.first() != QLatin1String("127"))
        return false;
    for (const QString& part : parts) {
        bool ok = false;
        const uint value = part.toUInt(&ok);
        if (!ok || part.isEmpty() || part.size() > 3 || value > 255 || !part.at(0).isDigit())
            return false;
    }
    return true;
}
} // namespace

Settings Settings::fromEnvironment()
{
    Settings s;
    s.backendUrl = fromEnv("KORVANE_BACKEND_URL", KORVANE_DEFAULT_BACKEND_URL);
    s.backendAnonKey = fromEnv("KORVANE_BACKEND_ANON_KEY", KORVANE_DEFAULT_BACKEND_ANON_KEY);
    s.brainPcHost = fromEnv("KORVANE_BRAIN_PC_HOST", KORVANE_DEFAULT_BRAIN_PC_HOST);
    s.manifestUrl = fromEnv("KORVANE_MANIFEST_URL", KORVANE_DEFAULT_MANIFEST_URL);
    return s;
}

std::optional<QString> Settings::manifestUrlProblem(const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return QStringLiteral("manifestUrl must be an https address, got \"%1\"").arg(address.left(200));
    return std::nullopt;
}

std::optional<QString> Settings::backendUrlProblem(const QString& address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QStringLiteral("backendUrl must be an http or https address, got \"%1\"").arg(address.left(200));
    if (scheme == QLatin1String("http") && !isLoopbackHost(url.host()))
        return QStringLiteral("backendUrl must be an https address (plain http only for 127.0.0.0/8, ::1 and "
                              "localhost), got \"%1\"")
            .arg(address.left(200));
    return std::nullopt;
}

QString applicationVersion()
{
    // The application object's version when one was set (tests set their own), else the build's.
    const QString set = QCoreApplication::instance() ? QCoreApplication::applicationVersion() : QString();
    return set.isEmpty() ? QStringLiteral(KORVANE_APP_VERSION) : set;
}

QString platformName()
{
#if defined(Q_OS_WIN)
    const QString os = QStringLiteral("Windows");
#elif defined(Q_OS_MACOS)
    const QString os = QStringLiteral("macOS");
#elif defined(Q_OS_LINUX)
    const QString os = QStringLiteral("Linux");
#else
    const QString os = QSysInfo::kernelType();
#endif
    const QString arch = QSysInfo::buildCpuArchitecture();
    if (arch == QLatin1String("x86_64"))
        return os + QStringLiteral(" x64");
    if (arch == QLatin1String("i386"))
        return os + QStringLiteral(" x86");
    return os + QLatin1Char(' ') + arch;
}

QString buildType()
{
    const QString type = QStringLiteral(KORVANE_BUILD_TYPE);
    if (!type.isEmpty())
        return type;
#ifdef NDEBUG
    return QStringLiteral("Release");
#else
    return QStringLiteral("Debug");
#endif
}

} // namespace korvane
