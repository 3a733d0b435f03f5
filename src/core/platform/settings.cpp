#include "platform/settings.h"

#include <QtGlobal>

namespace korvane {

namespace {
QString fromEnv(const char* name, const char* fallback)
{
    if (qEnvironmentVariableIsSet(name))
        return qEnvironmentVariable(name);
    return QString::fromUtf8(fallback);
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

QString applicationVersion()
{
    return QStringLiteral(KORVANE_APP_VERSION);
}
QString buildTime()
{
    return QStringLiteral(KORVANE_BUILD_TIME);
}

} // namespace korvane
