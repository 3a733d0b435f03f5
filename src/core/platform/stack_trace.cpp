#include "core/platform/stack_trace.h"

#include <QStringList>

#if defined(Q_OS_WIN)
#include <windows.h>
#elif defined(Q_OS_UNIX) && __has_include(<execinfo.h>)
#include <cstdlib>
#include <execinfo.h>
#define KORVANE_HAVE_BACKTRACE 1
#endif

namespace korvane {

QString stackTrace()
{
    QStringList lines;
#if defined(Q_OS_WIN)
    // No symbols without the debug help library: each frame as its module and offset, which a
    // symboliser turns into a line.
    void* frames[32];
    const USHORT n = CaptureStackBackTrace(0, 32, frames, nullptr);
    for (USHORT i = 0; i < n; ++i) {
        HMODULE module = nullptr;
        wchar_t name[MAX_PATH] = {};
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           static_cast<LPCWSTR>(frames[i]), &module);
        const DWORD length = module ? GetModuleFileNameW(module, name, MAX_PATH) : 0;
        const quintptr offset = quintptr(frames[i]) - quintptr(module);
        lines
            << QStringLiteral("#%1 %2+0x%3").arg(i).arg(QString::fromWCharArray(name, int(length))).arg(offset, 0, 16);
    }
#elif defined(KORVANE_HAVE_BACKTRACE)
    void* frames[32];
    const int n = backtrace(frames, 32);
    char** symbols = backtrace_symbols(frames, n);
    for (int i = 0; i < n; ++i)
        lines << QStringLiteral("#%1 %2").arg(i).arg(symbols ? QString::fromLocal8Bit(symbols[i]) : QString());
    std::free(symbols);
#endif
    return lines.join(QLatin1Char('\n'));
}

} // namespace korvane
