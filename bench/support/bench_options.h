#pragma once

// Options of our own on a benchmark's command line, taken off it before Google Benchmark reads
// the rest.

#include <QByteArray>
#include <optional>

namespace korvane::bench {

// The value of the last "<prefix>value" argument (prefix ends with '='), taken out of argv.
inline std::optional<QByteArray> takeOption(int& argc, char** argv, const char* prefix)
{
    std::optional<QByteArray> value;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (!arg.startsWith(prefix))
            continue;
        value = arg.mid(qsizetype(qstrlen(prefix)));
        for (int j = i; j + 1 < argc; ++j)
            argv[j] = argv[j + 1];
        --argc;
        --i;
    }
    return value;
}

} // namespace korvane::bench
