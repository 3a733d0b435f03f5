#pragma once

#include "tests/support/wait_factor.h"

#include <QCoroTask>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <functional>

namespace korvane::test {

// Spins the event loop until pred holds or the hang limit waitMs(timeoutMs) passes; returns pred().
inline bool waitUntil(const std::function<bool()>& pred, int timeoutMs = 5000)
{
    const int limit = waitMs(timeoutMs);
    QElapsedTimer t;
    t.start();
    while (!pred() && t.elapsed() < limit) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QTest::qSleep(1);
    }
    return pred();
}

// Lets queued calls run (provider notifications, scheduled rebuilds).
inline void drainEvents(int rounds = 5)
{
    for (int i = 0; i < rounds; ++i)
        QCoreApplication::processEvents();
}

} // namespace korvane::test
