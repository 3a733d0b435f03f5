// libFuzzer target over the metric-history answer read in steps. Property checked besides memory
// safety: the stepped read ends as reading the whole text at once does, with the same history or
// a failure with the same text.
#include "admin/services/brain_api_service_internal.h"
#include "admin/services/metrics_history_reader.h"
#include "core/foundation/errors.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace korvane;

namespace {

QString wholeRead(const QByteArray& text)
{
    try {
        return MetricsHistory::fromJson(brain_api::parseObject(text)).toString();
    } catch (const std::exception& e) {
        return QStringLiteral("failed: ") + errorText(e);
    }
}

QString steppedRead(const QByteArray& text)
{
    try {
        MetricsHistoryReader reader(text);
        while (!reader.step()) {
        }
        return reader.take().toString();
    } catch (const std::exception& e) {
        return QStringLiteral("failed: ") + errorText(e);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("TZ", "Europe/Warsaw", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString whole = wholeRead(text);
    const QString stepped = steppedRead(text);
    if (whole != stepped) {
        std::fprintf(stderr, "whole:   %s\nstepped: %s\n", qPrintable(whole.left(400)), qPrintable(stepped.left(400)));
        std::abort();
    }
    return 0;
}
