#pragma once

#include "tests/support/sanitizer_build.h"

#include <QtGlobal>
#include <algorithm>
#include <cmath>
#include <limits>

namespace korvane::test {

// How many times longer than on an idle machine a wall-clock wait of a test may last before it
// counts as a hang: KORVANE_TEST_WAIT_FACTOR (a positive number, 1 when unset; scripts/test.sh
// sets it for loaded machines) for the machine, three times that in a sanitized build. A wait is a
// limit for a hang, never a speed check: a slow machine makes a test slower, never fail.
inline double waitFactor()
{
    bool ok = false;
    double machine = qEnvironmentVariable("KORVANE_TEST_WAIT_FACTOR").toDouble(&ok);
    if (!ok || !(machine > 0))
        machine = 1.0;
#ifdef KORVANE_HAS_ASAN
    constexpr double build = 3.0;
#else
    constexpr double build = 1.0;
#endif
    return machine * build;
}

// The hang limit for a wait of ms on an idle machine, in this build on this machine: for every
// wall-clock wait (waitUntil, QSignalSpy::wait, QTest::qWaitFor*, QProcess::waitFor*, QTRY_*).
inline int waitMs(int ms)
{
    return int(std::min(std::ceil(ms * waitFactor()), double(std::numeric_limits<int>::max())));
}

} // namespace korvane::test
