// libFuzzer target over the version manifest: parsing with the nesting limit, the manifest
// reader and the version comparison. Properties checked besides memory safety: the comparison
// is antisymmetric (latest newer than current never also means current newer than latest).
#include "admin/services/update_service.h"
#include "core/foundation/errors.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace korvane;

namespace {

// 1 newer, 0 not newer, -1 cannot compare.
int compare(const QString& current, const QString& latest)
{
    try {
        return UpdateService::_isNewerVersion(current, latest) ? 1 : 0;
    } catch (const FormatException&) {
        return -1;
    }
}

void checkVersions(const QString& a, const QString& b)
{
    const int ab = compare(a, b);
    const int ba = compare(b, a);
    if (ab == 1 && ba == 1) {
        std::fprintf(stderr, "both newer: \"%s\" and \"%s\"\n", qPrintable(a), qPrintable(b));
        std::abort();
    }
    if (compare(a, a) == 1) {
        std::fprintf(stderr, "newer than itself: \"%s\"\n", qPrintable(a));
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The raw bytes as two versions, split at the first line break.
    const QString all = QString::fromUtf8(text.data(), qsizetype(text.size()));
    const qsizetype cut = all.indexOf(QLatin1Char('\n'));
    checkVersions(all.left(cut < 0 ? all.size() : cut), cut < 0 ? QStringLiteral("1.0.0") : all.mid(cut + 1));

    Json manifest;
    try {
        manifest = parseJson(text);
    } catch (const Json::exception&) {
        return 0;
    }
    try {
        const UpdateInfo info = UpdateInfo::fromJson(manifest);
        checkVersions(QStringLiteral("1.0.0"), info.version);
        if (!(UpdateInfo::fromJson(manifest) == info))
            std::abort();
    } catch (const Error&) {
        // A manifest of the wrong form is refused with the reader's own errors.
    }
    return 0;
}
