#pragma once

#include "admin/brain_pc/hardware_metrics.h"

#include <QByteArray>
#include <QList>
#include <array>
#include <optional>

namespace korvane {

// Reads the metric-history answer a bounded number of points at a time, so that a week of points
// (six series of 10,081) never holds the event loop for long: each step parses the next run of
// elements of a series on its own and builds their points.
//
// The outcome is that of reading the whole text at once (brain_api::parseObject, then
// MetricsHistory::fromJson): the same history, or the same failure with the same text. Anything
// the steps do not read as the server writes it (escaped or repeated keys, a series that is not
// an array, a malformed element, a missing series) is read that way instead, in one go.
class MetricsHistoryReader {
public:
    static constexpr qsizetype kPointsPerStep = 2048;

    explicit MetricsHistoryReader(QByteArray text);

    // Reads up to kPointsPerStep points; true once the history is complete. Throws the whole
    // read's failure.
    bool step();
    bool isDone() const { return m_result.has_value(); }
    // The history, once step() has returned true.
    MetricsHistory take();

private:
    enum class Phase { start, key, elements, afterValue };
    struct Unexpected {}; // the text leaves the shape the steps read

    void readWhole();
    void advance(qsizetype& budget);
    void readKey();
    void readElements(qsizetype& budget);
    void readRest();
    void skipSpace();
    char at(qsizetype i) const { return i < m_text.size() ? m_text[i] : '\0'; }
    qsizetype valueEnd(qsizetype begin) const;
    void expect(char c);

    QByteArray m_text;
    qsizetype m_pos = 0;
    Phase m_phase = Phase::start;
    int m_series = -1; // the series being read
    bool m_firstElement = true;
    std::array<QList<MetricsDataPoint>, 6> m_points;
    std::array<bool, 6> m_seen{};
    std::optional<MetricsHistory> m_result;
};

} // namespace korvane
