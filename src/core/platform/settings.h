#pragma once

#include <QString>

namespace korvane {

// Build-time settings, each overridable by its environment variable.
struct Settings {
    QString backendUrl;     // KORVANE_BACKEND_URL
    QString backendAnonKey; // KORVANE_BACKEND_ANON_KEY
    QString brainPcHost;    // KORVANE_BRAIN_PC_HOST
    QString manifestUrl;    // KORVANE_MANIFEST_URL

    static Settings fromEnvironment();
};

// The console's own version ("1.0.0"; QCoreApplication::applicationVersion() when set) and the
// time it was built ("2026-01-05 10:00:00").
QString applicationVersion();
QString buildTime();
// The platform the console was built for ("Windows x64", "Linux x64", "Linux arm64").
QString platformName();
// The build type of this build ("Debug", "Release", "RelWithDebInfo", …).
QString buildType();

} // namespace korvane
