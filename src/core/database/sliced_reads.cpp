// The reads of long tables that give the event loop a turn while they run: a full-table read in
// rowid order needs no sort inside SQLite, so each sqlite3_step is short, and the statement is
// stepped for a few milliseconds at a time. Ordering, when one is asked for, is done here and in
// the same way as SQLite's ORDER BY (NULL, then numbers, then text by bytes, then blobs; rows
// that tie keep the table's order), so the rows and their order are those of the statements the
// queries stand for.

#include "core/database/app_database.h"

#include "core/database/exercise_tables.h"
#include "core/database/user_tables.h"

#include <QCoroTimer>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <queue>
#include <sqlite3.h>
#include <unordered_map>

namespace korvane {

namespace {

// How long one stretch of stepping may hold the event loop.
constexpr qint64 kSliceNs = 8'000'000;
// Rows sorted together while they are read; the sorted runs are merged afterwards.
constexpr std::size_t kRunLength = 1 << 14;

QCoro::Task<> giveTheEventLoopATurn()
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
}

void requireLiveDatabase(const std::shared_ptr<bool>& alive, const SqliteConnection& c)
{
    if (!*alive)
        throw StateError(QStringLiteral("The database object no longer exists"));
    if (c.isClosed())
        throw StateError(QStringLiteral("The database has been closed"));
}

// Where each of the table's columns stands in the statement's result; -1 when the file lacks it.
std::vector<int> columnPositions(sqlite3_stmt* st, const TableBase& table)
{
    std::vector<int> positions;
    const int n = sqlite3_column_count(st);
    for (const ColumnInfo& col : table.columns()) {
        int at = -1;
        for (int i = 0; i < n && at < 0; ++i)
            if (col.sqlName == QString::fromUtf8(sqlite3_column_name(st, i)))
                at = i;
        positions.push_back(at);
    }
    return positions;
}

std::vector<QString> columnNamesOf(const TableBase& table)
{
    std::vector<QString> names;
    for (const ColumnInfo& col : table.columns())
        names.push_back(col.sqlName);
    return names;
}

// True when the row reader takes the stored value as it is; anything else (a NULL in a NOT NULL
// column, text in a number column, a number it must range-check) is left to the reader itself.
bool plainStoredValue(sqlite3_value* value, const ColumnInfo& col)
{
    const int type = value ? sqlite3_value_type(value) : SQLITE_NULL;
    if (type == SQLITE_NULL)
        return col.nullable;
    switch (col.kind) {
    case ColumnKind::Text:
    case ColumnKind::Boolean:
        return true;
    case ColumnKind::Integer:
        return type == SQLITE_INTEGER;
    case ColumnKind::Real:
        return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
    case ColumnKind::DateTime: {
        constexpr sqlite3_int64 kMaxSeconds = 100'000'000LL * 86'400;
        const sqlite3_int64 v = type == SQLITE_INTEGER ? sqlite3_value_int64(value) : 0;
        return type == SQLITE_INTEGER && v >= -kMaxSeconds && v <= kMaxSeconds;
    }
    }
    return false;
}

// A value's place in SQLite's ordering.
struct OrderKey {
    int typeClass = 0; // NULL 0, number 1, text 2, blob 3
    double number = 0;
    QByteArray text;

    static OrderKey of(sqlite3_value* value)
    {
        OrderKey k;
        const int type = value ? sqlite3_value_type(value) : SQLITE_NULL;
        switch (type) {
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            k.typeClass = 1;
            k.number = sqlite3_value_double(value);
            break;
        case SQLITE_TEXT:
        case SQLITE_BLOB:
            k.typeClass = type == SQLITE_TEXT ? 2 : 3;
            k.text = QByteArray(static_cast<const char*>(sqlite3_value_blob(value)), sqlite3_value_bytes(value));
            break;
        default:
            break;
        }
        return k;
    }
    // <0, 0 or >0 as SQLite's BINARY comparison of the two values.
    int compare(const OrderKey& o) const
    {
        if (typeClass != o.typeClass)
            return typeClass < o.typeClass ? -1 : 1;
        if (typeClass == 1)
            return number < o.number ? -1 : (number > o.number ? 1 : 0);
        const int n =
            std::memcmp(text.constData(), o.text.constData(), std::size_t(std::min(text.size(), o.text.size())));
        if (n != 0)
            return n;
        return text.size() < o.text.size() ? -1 : (text.size() > o.text.size() ? 1 : 0);
    }
};

// A row's key in a long sort: numbers inline, text (rare in a date-time column) beside it.
struct SortEntry {
    double number;
    std::uint32_t index; // packed row, in table order
    std::uint8_t typeClass;
};

class SortOrder {
public:
    explicit SortOrder(bool descending) : m_descending(descending) {}

    void add(sqlite3_value* value, std::uint32_t index)
    {
        OrderKey k = OrderKey::of(value);
        if (k.typeClass >= 2)
            m_texts.emplace(index, std::move(k.text));
        m_entries.push_back(SortEntry{k.number, index, std::uint8_t(k.typeClass)});
        if (m_entries.size() % kRunLength == 0)
            sortRun(m_entries.size() - kRunLength);
    }
    // Sorts the last, partial run and gets the merge ready.
    void finishReading()
    {
        const std::size_t tail = m_entries.size() % kRunLength;
        if (tail)
            sortRun(m_entries.size() - tail);
        for (std::size_t start = 0; start < m_entries.size(); start += kRunLength)
            m_heads.push_back({start, std::min(start + kRunLength, m_entries.size())});
        for (std::size_t r = 0; r < m_heads.size(); ++r)
            m_heap.push(r);
    }
    // Moves rows into order until the deadline; true when every row is in order.
    bool merge(std::vector<std::uint32_t>& order, qint64 sliceNs)
    {
        QElapsedTimer clock;
        clock.start();
        int sinceCheck = 0;
        while (!m_heap.empty()) {
            const std::size_t r = m_heap.top();
            m_heap.pop();
            order.push_back(m_entries[m_heads[r].first].index);
            if (++m_heads[r].first < m_heads[r].second)
                m_heap.push(r);
            if (++sinceCheck == 4096) {
                sinceCheck = 0;
                if (clock.nsecsElapsed() > sliceNs)
                    return m_heap.empty();
            }
        }
        m_entries = {};
        m_texts = {};
        return true;
    }

private:
    // a before b: the ordering column (descending if asked), then table order.
    bool before(const SortEntry& a, const SortEntry& b) const
    {
        int c = 0;
        if (a.typeClass != b.typeClass)
            c = a.typeClass < b.typeClass ? -1 : 1;
        else if (a.typeClass == 1)
            c = a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
        else if (a.typeClass >= 2) {
            OrderKey ka{a.typeClass, 0, m_texts.at(a.index)}, kb{b.typeClass, 0, m_texts.at(b.index)};
            c = ka.compare(kb);
        }
        if (c != 0)
            return m_descending ? c > 0 : c < 0;
        return a.index < b.index;
    }
    void sortRun(std::size_t start)
    {
        std::sort(m_entries.begin() + std::ptrdiff_t(start),
                  m_entries.begin() + std::ptrdiff_t(std::min(start + kRunLength, m_entries.size())),
                  [this](const SortEntry& a, const SortEntry& b) { return before(a, b); });
    }
    struct HeadAfter {
        const SortOrder* order;
        bool operator()(std::size_t x, std::size_t y) const
        {
            return order->before(order->m_entries[order->m_heads[y].first], order->m_entries[order->m_heads[x].first]);
        }
    };

    bool m_descending;
    std::vector<SortEntry> m_entries;
    std::unordered_map<std::uint32_t, QByteArray> m_texts;
    std::vector<std::pair<std::size_t, std::size_t>> m_heads; // next and end of each run
    std::priority_queue<std::size_t, std::vector<std::size_t>, HeadAfter> m_heap{HeadAfter{this}};
};

// Orders the rest of a long list on the event loop, a slice per turn, until every row is in
// order or nobody holds the list any more.
void mergeTheRestLater(std::shared_ptr<PackedRows> rows, std::shared_ptr<SortOrder> order)
{
    QTimer::singleShot(0, [rows = std::move(rows), order = std::move(order)]() mutable {
        if (rows.use_count() == 1)
            return; // abandoned (the list was invalidated or its page went)
        const bool done = order->merge(rows->order(), kSliceNs);
        if (done)
            rows->setComplete();
        rows->notify();
        if (!done)
            mergeTheRestLater(std::move(rows), std::move(order));
    });
}

} // namespace

QCoro::Task<> AppDatabase::stepInSlices(SqliteStatement& st, std::function<void(sqlite3_stmt*)> perRow)
{
    const auto alive = m_alive;
    const auto connection = m_connection; // the statement's connection stays while it runs
    SqliteConnection& c = open();
    QElapsedTimer clock;
    clock.start();
    int sinceCheck = 0;
    while (st.advance()) {
        perRow(st.handle());
        if (++sinceCheck == 256) {
            sinceCheck = 0;
            if (clock.nsecsElapsed() > kSliceNs) {
                co_await giveTheEventLoopATurn();
                requireLiveDatabase(alive, c);
                clock.restart();
            }
        }
    }
}

template <class Row>
QCoro::Task<std::vector<Row>> AppDatabase::firstRowsInSlices(const Table<Row>& table, QString orderBy, bool descending,
                                                             int limit)
{
    const auto alive = m_alive;
    co_await giveTheEventLoopATurn();
    requireLiveDatabase(alive, open());
    SqliteStatement st(open(), QStringLiteral("SELECT * FROM \"%1\";").arg(table.sqlName()), {});
    const std::vector<int> positions = columnPositions(st.handle(), table);
    const TableBase& base = table;
    const int keyAt = positions[std::size_t(std::find_if(base.columns().begin(), base.columns().end(),
                                                         [&](const ColumnInfo& c) { return c.sqlName == orderBy; }) -
                                            base.columns().begin())];
    // The best rows so far, best first; a later row that ties with one stays behind it.
    auto candidates = std::make_unique<PackedRows>(columnNamesOf(table));
    std::vector<std::pair<OrderKey, std::uint32_t>> best;
    auto better = [descending](const OrderKey& a, const OrderKey& b) {
        const int c = a.compare(b);
        return descending ? c > 0 : c < 0;
    };
    co_await stepInSlices(st, [&](sqlite3_stmt* s) {
        if (limit <= 0)
            return;
        OrderKey key = OrderKey::of(keyAt < 0 ? nullptr : sqlite3_column_value(s, keyAt));
        if (int(best.size()) == limit && !better(key, best.back().first))
            return;
        const std::uint32_t index = candidates->pack(s, positions);
        auto at = std::upper_bound(best.begin(), best.end(), key,
                                   [&](const OrderKey& k, const auto& e) { return better(k, e.first); });
        best.insert(at, {std::move(key), index});
        if (int(best.size()) > limit)
            best.pop_back();
        // Rows that fell out of the best are dropped now and then (a table read in the order
        // of its column puts every row among the best for a moment).
        if (candidates->packedCount() > std::uint32_t(4 * limit + 1024)) {
            auto kept = std::make_unique<PackedRows>(columnNamesOf(table));
            for (auto& e : best)
                e.second = kept->packCopy(*candidates, e.second);
            candidates = std::move(kept);
        }
    });
    const auto reader = table.reader(candidates->layout());
    std::vector<Row> rows;
    rows.reserve(best.size());
    for (const auto& e : best)
        rows.push_back(reader.read(candidates->unpack(e.second)));
    co_return rows;
}

QCoro::Task<RowList<UserProfile>> AppDatabase::getAllUsersInSlices()
{
    const auto alive = m_alive;
    co_await giveTheEventLoopATurn();
    requireLiveDatabase(alive, open());
    auto& table = userProfiles();
    SqliteStatement st(open(), QStringLiteral("SELECT * FROM \"user_profiles\";"), {});
    const std::vector<int> positions = columnPositions(st.handle(), table);
    const auto& columns = static_cast<const TableBase&>(table).columns();
    std::size_t keyColumn = 0;
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns[i].sqlName == QLatin1String("created_at"))
            keyColumn = i;
    auto rows = std::make_shared<PackedRows>(columnNamesOf(table));
    auto order = std::make_shared<SortOrder>(true);
    const auto reader = table.reader(rows->layout());
    co_await stepInSlices(st, [&](sqlite3_stmt* s) {
        const std::uint32_t index = rows->pack(s, positions);
        const std::vector<sqlite3_value*>& values = rows->values();
        for (std::size_t i = 0; i < columns.size(); ++i)
            if (!plainStoredValue(values[i], columns[i])) {
                reader.read(rows->unpack(index)); // throws, naming the row, when the reader refuses it
                break;
            }
        order->add(values[keyColumn], index);
    });
    order->finishReading();
    // The first rows in order now, so that the first screenful is painted; the rest follows.
    if (order->merge(rows->order(), kSliceNs / 2))
        rows->setComplete();
    else
        mergeTheRestLater(rows, order);
    co_return RowList<UserProfile>(rows);
}

QCoro::Task<std::optional<UserProfile>> AppDatabase::getNewestUser()
{
    std::vector<UserProfile> rows = co_await firstRowsInSlices(userProfiles(), QStringLiteral("created_at"), true, 1);
    if (rows.empty())
        co_return std::nullopt;
    co_return std::move(rows.front());
}

QCoro::Task<std::vector<Exercise>> AppDatabase::getFirstExercises(int limit)
{
    co_return co_await firstRowsInSlices(exercises(), QStringLiteral("name"), false, limit);
}

QCoro::Task<std::int64_t> AppDatabase::countRows(const TableBase& table)
{
    const auto alive = m_alive;
    co_await giveTheEventLoopATurn();
    requireLiveDatabase(alive, open());
    SqliteStatement st(open(), QStringLiteral("SELECT COUNT(*) FROM \"%1\";").arg(table.sqlName()), {});
    co_return st.advance() ? std::int64_t(sqlite3_column_int64(st.handle(), 0)) : 0;
}

QCoro::Task<std::int64_t> AppDatabase::countWorkoutSessions(QString userId)
{
    const auto alive = m_alive;
    co_await giveTheEventLoopATurn();
    requireLiveDatabase(alive, open());
    // As many as getWorkoutSessions returns: it stops at 1000.
    SqliteStatement st(open(),
                       QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM \"workout_sessions\" WHERE \"user_id\" = ? "
                                      "LIMIT 1000);"),
                       {userId});
    co_return st.advance() ? std::int64_t(sqlite3_column_int64(st.handle(), 0)) : 0;
}

} // namespace korvane
