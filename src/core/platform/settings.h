#pragma once

#include <QString>
#include <optional>

namespace korvane {

// Build-time settings, each overridable by its environment variable.
struct Settings {
    QString backendUrl;     // KORVANE_BACKEND_URL
    QString backendAnonKey; // KORVANE_BACKEND_ANON_KEY
    QString brainPcHost;    // KORVANE_BRAIN_PC_HOST
    QString manifestUrl;    // KORVANE_MANIFEST_URL

    static Settings fromEnvironment();
    // Why address cannot be the manifest address (it must be https with a host); none when it can.
    static std::optional<QString> manifestUrlProblem(const QString& address);
    // Why address cannot be the backend address; none when it can. Passwords and tokens go there,
    // so it must be https; plain http only to this machine (127.0.0.0/8, ::1, localhost), where the
    // development stand-ins run.
    static std::optional<QString> backendUrlProblem(const QString& address);
};

// The console's own version ("1.0.0"; QCoreApplication::applicationVersion() when set).
QString applicationVersion();
// The platform the console was built for ("Windows x64", "Linux x64", "Linux arm64").
QString platformName();
// The build type of this build ("Debug", "Release", "RelWithDebInfo", …).
QString buildType();

} // namespace korvane
