#pragma once

#include <QWidget>

namespace korvane {

// Start-up measurement for the benchmark: when KORVANE_STARTUP_PROBE is set, the first paint of
// window prints "first-frame-ms <ms since process start>" on stdout and ends the event loop
// (since the launch, to the microsecond, when started by bench/startup's launcher). Installed
// after the console's own first-paint hooks, it runs before them.
void installStartupProbe(QWidget* window);

} // namespace korvane
