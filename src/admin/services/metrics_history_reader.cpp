#include "admin/services/metrics_history_reader.h"

#include "admin/services/brain_api_service_internal.h"
#include "core/foundation/json.h"

#include <string>
#include <string_view>

namespace korvane {

namespace {

// The series in field order.
constexpr std::string_view kSeries[6] = {"cpuUsage",     "memoryUsage", "gpuUsage",
                                         "temperatures", "networkRx",   "networkTx"};

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

MetricsHistoryReader::MetricsHistoryReader(QByteArray text) : m_text(std::move(text)) {}

bool MetricsHistoryReader::step()
{
    if (isDone())
        return true;
    try {
        qsizetype budget = kPointsPerStep;
        while (!isDone() && budget > 0)
            advance(budget);
    } catch (const Unexpected&) {
        readWhole();
    } catch (const std::exception&) {
        // A part parsed on its own failed: the whole text gives the failure its full text.
        readWhole();
    }
    return isDone();
}

MetricsHistory MetricsHistoryReader::take()
{
    MetricsHistory out = std::move(*m_result);
    m_result.reset();
    return out;
}

void MetricsHistoryReader::readWhole()
{
    m_result = MetricsHistory::fromJson(brain_api::parseObject(m_text));
}

void MetricsHistoryReader::advance(qsizetype& budget)
{
    switch (m_phase) {
    case Phase::start:
        skipSpace();
        expect('{');
        skipSpace();
        if (at(m_pos) == '}') {
            ++m_pos;
            readRest();
            return;
        }
        m_phase = Phase::key;
        return;
    case Phase::key:
        readKey();
        return;
    case Phase::elements:
        readElements(budget);
        return;
    case Phase::afterValue:
        skipSpace();
        if (at(m_pos) == ',') {
            ++m_pos;
            skipSpace();
            m_phase = Phase::key;
            return;
        }
        expect('}');
        readRest();
        return;
    }
}

void MetricsHistoryReader::readKey()
{
    const qsizetype keyBegin = m_pos;
    expect('"');
    qsizetype end = m_pos;
    // Escapes and control characters are left to the whole read.
    while (end < m_text.size() && m_text[end] != '"') {
        if (m_text[end] == '\\' || static_cast<unsigned char>(m_text[end]) < 0x20)
            throw Unexpected{};
        ++end;
    }
    if (end >= m_text.size())
        throw Unexpected{};
    const std::string_view key(m_text.constData() + m_pos, size_t(end - m_pos));
    m_pos = end + 1;
    const qsizetype keyEnd = m_pos;
    skipSpace();
    expect(':');
    skipSpace();

    m_series = -1;
    for (int i = 0; i < 6; ++i)
        if (kSeries[i] == key)
            m_series = i;
    if (m_series < 0) {
        // Another member: the record does not read it, but the text must still be JSON.
        const qsizetype valueBegin = m_pos;
        m_pos = valueEnd(valueBegin);
        std::string member = "{";
        member.append(m_text.constData() + keyBegin, size_t(keyEnd - keyBegin));
        member += ':';
        member.append(m_text.constData() + valueBegin, size_t(m_pos - valueBegin));
        member += '}';
        (void)parseJson(member);
        m_phase = Phase::afterValue;
        return;
    }
    if (m_seen[size_t(m_series)])
        throw Unexpected{}; // a repeated key: the later one counts, as the whole read has it
    m_seen[size_t(m_series)] = true;
    expect('[');
    m_firstElement = true;
    m_phase = Phase::elements;
}

void MetricsHistoryReader::readElements(qsizetype& budget)
{
    skipSpace();
    if (m_firstElement && at(m_pos) == ']') {
        ++m_pos;
        m_phase = Phase::afterValue;
        return;
    }
    // The next run of elements, commas and all, parsed as an array of its own: a run that is
    // JSON reads exactly as it does inside the whole array.
    const qsizetype runBegin = m_pos;
    qsizetype runEnd = m_pos;
    qsizetype count = 0;
    bool closed = false;
    while (count < budget) {
        runEnd = valueEnd(m_pos);
        m_pos = runEnd;
        ++count;
        skipSpace();
        if (at(m_pos) == ']') {
            ++m_pos;
            closed = true;
            break;
        }
        expect(',');
        skipSpace();
    }
    m_firstElement = false;
    budget -= count;

    std::string run;
    run.reserve(size_t(runEnd - runBegin) + 2);
    run += '[';
    run.append(m_text.constData() + runBegin, size_t(runEnd - runBegin));
    run += ']';
    // One level less: the run stands for a series, which lies inside the answer's object.
    const Json elements = parseJson(run, kMaxJsonDepth - 1);
    QList<MetricsDataPoint>& points = m_points[size_t(m_series)];
    points.reserve(points.size() + qsizetype(elements.size()));
    for (const Json& element : elements) {
        if (!element.is_object())
            throw Unexpected{};
        points.append(MetricsDataPoint::fromJson(element));
    }
    if (closed)
        m_phase = Phase::afterValue;
}

void MetricsHistoryReader::readRest()
{
    skipSpace();
    if (m_pos != m_text.size())
        throw Unexpected{};
    for (bool seen : m_seen)
        if (!seen)
            throw Unexpected{};
    m_result = MetricsHistory(std::move(m_points[0]), std::move(m_points[1]), std::move(m_points[2]),
                              std::move(m_points[3]), std::move(m_points[4]), std::move(m_points[5]));
}

void MetricsHistoryReader::skipSpace()
{
    while (m_pos < m_text.size() && isSpace(m_text[m_pos]))
        ++m_pos;
}

void MetricsHistoryReader::expect(char c)
{
    if (at(m_pos) != c)
        throw Unexpected{};
    ++m_pos;
}

// Where the value starting at begin ends: past its closing quote or bracket, or before the
// character that ends a number or literal. Only the extent is found; the parser judges the text.
qsizetype MetricsHistoryReader::valueEnd(qsizetype begin) const
{
    const qsizetype n = m_text.size();
    const char* t = m_text.constData();
    if (begin >= n)
        throw Unexpected{};
    qsizetype i = begin;
    if (t[i] == '"' || t[i] == '[' || t[i] == '{') {
        int depth = 0;
        bool inString = false;
        for (; i < n; ++i) {
            const char c = t[i];
            if (inString) {
                if (c == '\\')
                    ++i;
                else if (c == '"') {
                    inString = false;
                    if (depth == 0)
                        return i + 1;
                }
                continue;
            }
            if (c == '"') {
                inString = true;
            } else if (c == '[' || c == '{') {
                ++depth;
            } else if (c == ']' || c == '}') {
                if (--depth == 0)
                    return i + 1;
            }
        }
        throw Unexpected{};
    }
    while (i < n && !isSpace(t[i]) && t[i] != ',' && t[i] != ']' && t[i] != '}')
        ++i;
    if (i == begin)
        throw Unexpected{};
    return i;
}

} // namespace korvane
