#pragma once

#include "core/foundation/date_time.h"

#include <cstddef>
#include <functional>

namespace korvane {

// The key of the metric-history family: equal when start and end are the same microsecond with
// the same UTC flag.
class BrainDateTimeRange {
public:
    BrainDateTimeRange(DateTime start, DateTime end) : m_start(start), m_end(end) {}

    const DateTime& start() const { return m_start; }
    const DateTime& end() const { return m_end; }

    bool operator==(const BrainDateTimeRange& o) const { return m_start == o.m_start && m_end == o.m_end; }
    bool operator!=(const BrainDateTimeRange& o) const { return !(*this == o); }
    std::size_t hash() const { return m_start.hash() ^ m_end.hash(); }

private:
    DateTime m_start;
    DateTime m_end;
};

} // namespace korvane

template <> struct std::hash<korvane::BrainDateTimeRange> {
    std::size_t operator()(const korvane::BrainDateTimeRange& r) const { return r.hash(); }
};
