// libFuzzer target over the ISO-8601 reader. Properties checked besides memory safety: what
// parse accepts, tryParse accepts too and with the same value, and a value read writes back
// to a text that reads as the same instant.
#include "core/foundation/date_time.h"
#include "core/foundation/errors.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace korvane;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // A fixed zone with a daylight-saving rule: the local readings run through both offsets.
    setenv("TZ", "Europe/Warsaw", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<DateTime> tried = DateTime::tryParse(text);
    try {
        const DateTime parsed = DateTime::parse(text);
        if (!tried || !(*tried == parsed))
            std::abort();
        const DateTime again = DateTime::parse(parsed.toIso8601String());
        if (!again.isAtSameMomentAs(parsed) || again.isUtc() != parsed.isUtc()) {
            std::fprintf(stderr, "\"%s\" wrote \"%s\", read back as %s\n", qPrintable(text),
                         qPrintable(parsed.toIso8601String()), qPrintable(again.toIso8601String()));
            std::abort();
        }
    } catch (const FormatException&) {
        if (tried)
            std::abort();
    }
    return 0;
}
