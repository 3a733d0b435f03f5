#pragma once

// Ordering rows outside SQLite, the same way as its ORDER BY over one column: NULL, then numbers,
// then text by bytes, then blobs; rows that tie keep the table's order. The long reads use it to
// order what they read in steps that let the event loop turn.

#include <QByteArray>
#include <QElapsedTimer>
#include <cstdint>
#include <queue>
#include <unordered_map>
#include <vector>

struct sqlite3_value;

namespace korvane {

// A value's place in SQLite's ordering.
struct OrderKey {
    int typeClass = 0; // NULL 0, number 1, text 2, blob 3
    double number = 0;
    QByteArray text;

    static OrderKey of(sqlite3_value* value);
    // <0, 0 or >0 as SQLite's BINARY comparison of the two values.
    int compare(const OrderKey& o) const;
};

// The order of a whole table's rows by one column. Rows are added in table order (their index
// is their place in it) and sorted in runs as they come; the runs are merged afterwards, a
// slice at a time.
class SortOrder {
public:
    explicit SortOrder(bool descending) : m_descending(descending) {}

    void add(sqlite3_value* value, std::uint32_t index);
    std::size_t size() const { return m_entries.size(); }
    // Sorts the last, partial run and gets the merge ready.
    void finishReading();
    // The row at this place in table order was added with this value (until the merge is done).
    bool holds(std::uint32_t index, sqlite3_value* value) const;
    // Hands rows on in order (to take(index)) until the deadline or until `most` were handed;
    // true when every row has been handed on.
    template <class Take> bool merge(Take&& take, qint64 sliceNs, std::size_t most = SIZE_MAX)
    {
        QElapsedTimer clock;
        clock.start();
        int sinceCheck = 0;
        while (!m_heap.empty() && most > 0) {
            const std::size_t r = m_heap.top();
            m_heap.pop();
            take(m_entries[m_heads[r].first].index);
            --most;
            if (++m_heads[r].first < m_heads[r].second)
                m_heap.push(r);
            if (++sinceCheck == 4096) {
                sinceCheck = 0;
                if (clock.nsecsElapsed() > sliceNs)
                    break;
            }
        }
        if (!m_heap.empty())
            return false;
        m_entries = {};
        m_texts = {};
        m_entryOf = {};
        return true;
    }

private:
    // A row's key: numbers inline, text (rare in a date-time column) beside it.
    struct Entry {
        double number;
        std::uint32_t index; // place in table order
        std::uint8_t typeClass;
    };
    // a before b: the ordering column (descending if asked), then table order.
    bool before(const Entry& a, const Entry& b) const;
    void sortRun(std::size_t start);
    struct HeadAfter {
        const SortOrder* order;
        bool operator()(std::size_t x, std::size_t y) const
        {
            return order->before(order->m_entries[order->m_heads[y].first], order->m_entries[order->m_heads[x].first]);
        }
    };

    bool m_descending;
    std::vector<Entry> m_entries;
    std::unordered_map<std::uint32_t, QByteArray> m_texts;
    std::vector<std::uint32_t> m_entryOf;                     // by place in table order
    std::vector<std::pair<std::size_t, std::size_t>> m_heads; // next and end of each run
    std::priority_queue<std::size_t, std::vector<std::size_t>, HeadAfter> m_heap{HeadAfter{this}};
};

} // namespace korvane
