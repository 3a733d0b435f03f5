#include "bench/startup/startup_probe.h"

#include "bench/startup/first_paint_hook.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace korvane {

namespace {

// Milliseconds since the process started: from the launch time the benchmark's launcher passes
// (CLOCK_MONOTONIC, in nanoseconds), else from the kernel's start time of this process, which
// counts in clock ticks.
double millisSinceProcessStart()
{
    bool given = false;
    const qint64 launchNs = qgetenv("KORVANE_STARTUP_T0_NS").toLongLong(&given);
    if (given) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return double(qint64(now.tv_sec) * 1000000000 + now.tv_nsec - launchNs) / 1e6;
    }
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    const int close = line.lastIndexOf(')');
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    // Field 22 of the file (starttime) is index 19 after the command name.
    const double startTicks = fields.value(19).toDouble();
    timespec boot{};
    clock_gettime(CLOCK_BOOTTIME, &boot);
    const double nowMs = boot.tv_sec * 1000.0 + boot.tv_nsec / 1e6;
    return nowMs - startTicks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

} // namespace

void installStartupProbe(QWidget* window)
{
    if (!qEnvironmentVariableIsSet("KORVANE_STARTUP_PROBE"))
        return;
    runAfterFirstPaint(window, [] {
        std::printf("first-frame-ms %.1f\n", millisSinceProcessStart());
        std::fflush(stdout);
        QCoreApplication::quit();
    });
}

} // namespace korvane
