#pragma once

// The process clock under a test's hand: starts at the real time and moves only when told, for
// the client (through Clock) and the auth emulator alike. Token expiry is then reached by
// advancing it, never by waiting.

#include "core/foundation/date_time.h"

#include <QDateTime>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace korvane::test {

class TestClock {
public:
    TestClock() : m_ms(std::make_shared<std::atomic<std::int64_t>>(QDateTime::currentMSecsSinceEpoch()))
    {
        Clock::setSource([ms = m_ms] { return DateTime::fromMillisecondsSinceEpoch(ms->load(), true); });
    }
    ~TestClock() { Clock::setSource({}); }
    TestClock(const TestClock&) = delete;
    TestClock& operator=(const TestClock&) = delete;

    std::int64_t ms() const { return m_ms->load(); }
    void advanceSeconds(std::int64_t seconds) { *m_ms += seconds * 1000; }
    // For AuthEmulator::setClock.
    std::function<qint64()> source() const
    {
        return [ms = m_ms] { return qint64(ms->load()); };
    }

private:
    std::shared_ptr<std::atomic<std::int64_t>> m_ms;
};

} // namespace korvane::test
