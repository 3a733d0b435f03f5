#pragma once

#include "core/foundation/json.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>

namespace korvane {

// A newer release offered by the version manifest.
struct UpdateInfo {
    QString version;
    QString releaseDate;
    QString downloadUrl;
    QStringList changelog;

    // Checks the manifest's keys and their types in manifest order; throws FormatException.
    static UpdateInfo fromJson(const Json& manifest);
    bool operator==(const UpdateInfo&) const = default;
};

// Checks the version manifest for a newer release. Holds no state.
class UpdateService {
public:
    UpdateService() = delete;

    // The offered release when the manifest's version is newer than ours; nothing when it is
    // not or when anything fails (one "[UpdateService] " line says why). Never throws.
    static QCoro::Task<std::optional<UpdateInfo>> checkForUpdate();

    static constexpr int timeoutMs = 10000;

    // True when latest is newer than current, comparing the first three dot-separated
    // integers; throws FormatException when the versions cannot be compared.
    static bool _isNewerVersion(const QString& current, const QString& latest);
};

} // namespace korvane
