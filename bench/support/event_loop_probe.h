#pragma once

// What the benchmarks over the whole path read besides time: the process's peak resident
// memory, and how late the event loop answers.

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <fstream>
#include <malloc.h>
#include <string>

namespace korvane::bench {

inline double peakRssMb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// The peak counts again from what is resident now.
inline void resetPeakRss()
{
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

// A 5 ms timer: the worst lateness it sees while it runs is the longest stall of the event loop.
class StallProbe {
public:
    StallProbe()
    {
        m_ticker.setTimerType(Qt::PreciseTimer);
        m_ticker.setInterval(kIntervalMs);
        QObject::connect(&m_ticker, &QTimer::timeout, [this] { note(); });
    }
    void start()
    {
        m_since.start();
        m_ticker.start();
    }
    // The longest stall in ms, the one the last step caused included.
    double stop()
    {
        note();
        m_ticker.stop();
        return m_longest;
    }

private:
    static constexpr int kIntervalMs = 5;
    void note()
    {
        m_longest = std::max(m_longest, double(m_since.nsecsElapsed()) / 1e6 - kIntervalMs);
        m_since.restart();
    }
    QTimer m_ticker;
    QElapsedTimer m_since;
    double m_longest = 0;
};

} // namespace korvane::bench
