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

// What one check found: the offered release, or why the check failed.
struct UpdateCheckResult {
    std::optional<UpdateInfo> update;
    QString failure; // empty unless the check failed
    bool failed() const { return !failure.isEmpty(); }
};

// Checks the version manifest for a newer release. Holds no state.
class UpdateService {
public:
    UpdateService() = delete;

    static constexpr int timeoutMs = 10000;
    // Largest manifest read; a longer answer is refused while it arrives.
    static constexpr qint64 maxManifestBytes = 1024 * 1024;

    // The offered release when the manifest's version is newer than ours; nothing when it is
    // not or when anything fails (one "[UpdateService] " line says why). Never throws.
    static QCoro::Task<std::optional<UpdateInfo>> checkForUpdate(int timeoutMs = UpdateService::timeoutMs);
    // The same, telling a failed check from one that found nothing newer.
    static QCoro::Task<UpdateCheckResult> checkForUpdateResult(int timeoutMs = UpdateService::timeoutMs);

    // True when latest is newer than current, comparing the first three dot-separated
    // integers; throws FormatException when the versions cannot be compared.
    static bool _isNewerVersion(const QString& current, const QString& latest);
};

} // namespace korvane
