// The reads of long tables that give the event loop a turn while they run: a full-table read in
// rowid order needs no sort inside SQLite, so each sqlite3_step is short, and the statement is
// stepped for a few milliseconds at a time. Ordering, when one is asked for, is done here in the
// same way as SQLite's ORDER BY (sort_order.h), so the rows and their order are those of the
// statements the queries stand for.
//
// An ordered read first reads only each row's rowid and ordering value, a small part of the row:
// that is enough to know which rows come first, and those are read whole by rowid. The rest of
// a long list is read and ordered after it was handed out.

#include "core/database/app_database.h"

#include "core/database/exercise_tables.h"
#include "core/database/sort_order.h"
#include "core/database/user_tables.h"

#include <QCoroTimer>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <limits>
#include <optional>
#include <sqlite3.h>
#include <unordered_map>

namespace korvane {

namespace {

// How long one stretch of stepping may hold the event loop.
constexpr qint64 kSliceNs = 8'000'000;
// The rows of a long ordered list read before it is handed out: more than a window shows.
constexpr std::size_t kFirstRows = 256;
constexpr std::uint32_t kNotRead = std::numeric_limits<std::uint32_t>::max();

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

std::size_t columnIndex(const TableBase& table, const QString& name)
{
    const auto& columns = table.columns();
    return std::size_t(
        std::find_if(columns.begin(), columns.end(), [&](const ColumnInfo& c) { return c.sqlName == name; }) -
        columns.begin());
}

// The read of a table's rowid and one column, in table order; NULL for a column the file lacks.
QString keyStatement(const TableBase& table, const QString& column, bool fileHasIt)
{
    return QStringLiteral("SELECT rowid, %1 FROM \"%2\";")
        .arg(fileHasIt ? QLatin1Char('"') + column + QLatin1Char('"') : QStringLiteral("NULL"), table.sqlName());
}

// The whole rows with the given rowids, in table order.
QString rowsStatement(const TableBase& table, std::size_t count)
{
    QString marks;
    for (std::size_t i = 0; i < count; ++i)
        marks += i ? QStringLiteral(", ?") : QStringLiteral("?");
    return QStringLiteral("SELECT rowid, * FROM \"%1\" WHERE rowid IN (%2);").arg(table.sqlName(), marks);
}

std::vector<SqlValue> rowidValues(const std::vector<sqlite3_int64>& rowids)
{
    return {rowids.begin(), rowids.end()};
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

// Packs the statement's current row of user_profiles; a value the reader must look at is shown
// to it, which throws, naming the row, when it refuses the value.
std::uint32_t packUser(PackedRows& rows, sqlite3_stmt* s, const std::vector<int>& positions,
                       const UserProfilesTable::Reader& reader)
{
    static const UserProfilesTable table;
    const auto& columns = static_cast<const TableBase&>(table).columns();
    const std::uint32_t index = rows.pack(s, positions);
    const std::vector<sqlite3_value*>& values = rows.values();
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (!plainStoredValue(values[i], columns[i])) {
            reader.read(rows.unpack(index));
            break;
        }
    return index;
}

// The rest of a long users list, read and put in order after the list was handed out, a slice
// per turn of the event loop. The whole read was begun before the keys were read and has stood
// on its first row since, so it sees the rows the keys came from.
struct UsersRest {
    std::shared_ptr<bool> alive;
    std::shared_ptr<LazyConnection> connection; // keeps the file's connection while we read
    SqliteConnection* sqlite = nullptr;
    std::unique_ptr<SqliteStatement> whole; // SELECT rowid, * in table order
    bool onUnreadRow = true;
    std::vector<int> positions;
    int keyAt = -1; // created_at's place in the whole read
    UserProfilesTable::Reader reader;
    std::shared_ptr<PackedRows> rows;
    SortOrder order{true};
    std::vector<sqlite3_int64> rowids;   // by place in table order, as the keys were read
    std::vector<std::uint32_t> packedAt; // packed row of each place; kNotRead until read
    std::size_t place = 0;

    // Packs rows until the deadline; false once every row is read.
    bool readSlice()
    {
        QElapsedTimer clock;
        clock.start();
        for (int sinceCheck = 0;; ++sinceCheck) {
            if (!onUnreadRow && !whole->advance())
                return false;
            onUnreadRow = false;
            sqlite3_stmt* s = whole->handle();
            const sqlite3_int64 rowid = sqlite3_column_int64(s, 0);
            // A row the console itself added or removed meanwhile is left to the next read
            // (its write invalidates the list).
            while (place < rowids.size() && rowids[place] < rowid)
                ++place;
            // The same rowid with another created_at is a row added in place of one removed.
            if (place < rowids.size() && rowids[place] == rowid && packedAt[place] == kNotRead &&
                order.holds(std::uint32_t(place), keyAt < 0 ? nullptr : sqlite3_column_value(s, keyAt)))
                packedAt[place] = packUser(*rows, s, positions, reader);
            if (sinceCheck == 256) {
                sinceCheck = 0;
                if (clock.nsecsElapsed() > kSliceNs)
                    return true;
            }
        }
    }
    // Puts rows in order until the deadline; true once all are.
    bool orderSlice()
    {
        auto& shown = rows->order();
        return order.merge(
            [&](std::uint32_t at) {
                if (packedAt[at] != kNotRead)
                    shown.push_back(packedAt[at]);
            },
            kSliceNs);
    }
};

void completeLater(std::shared_ptr<UsersRest> rest)
{
    QTimer::singleShot(0, [rest = std::move(rest)]() mutable {
        if (rest->rows.use_count() == 1)
            return; // abandoned (the list was invalidated or its page went)
        try {
            requireLiveDatabase(rest->alive, *rest->sqlite);
            if (rest->whole) {
                if (rest->readSlice())
                    return completeLater(std::move(rest));
                rest->whole.reset(); // every row is read; the file is free again
                rest->rowids = {};
            }
            const bool done = rest->orderSlice();
            if (done)
                rest->rows->setComplete();
            rest->rows->notify();
            if (!done)
                completeLater(std::move(rest));
        } catch (...) {
            rest->whole.reset();
            rest->rows->fail(std::current_exception());
            rest->rows->notify();
        }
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
    if (limit <= 0)
        co_return std::vector<Row>{};
    // Held on its first row, this read keeps other programs from changing the table between
    // the read of the keys and the read of the rows they pick.
    SqliteStatement hold(open(), QStringLiteral("SELECT * FROM \"%1\";").arg(table.sqlName()), {});
    const std::vector<int> positions = columnPositions(hold.handle(), table);
    if (!hold.advance())
        co_return std::vector<Row>{};
    SqliteStatement keys(open(), keyStatement(table, orderBy, positions[columnIndex(table, orderBy)] >= 0), {});
    // The best rows so far, best first; a later row that ties with one stays behind it.
    std::vector<std::pair<OrderKey, sqlite3_int64>> best;
    auto better = [descending](const OrderKey& a, const OrderKey& b) {
        const int c = a.compare(b);
        return descending ? c > 0 : c < 0;
    };
    co_await stepInSlices(keys, [&](sqlite3_stmt* s) {
        OrderKey key = OrderKey::of(sqlite3_column_value(s, 1));
        if (int(best.size()) == limit && !better(key, best.back().first))
            return;
        auto at = std::upper_bound(best.begin(), best.end(), key,
                                   [&](const OrderKey& k, const auto& e) { return better(k, e.first); });
        best.insert(at, {std::move(key), sqlite3_column_int64(s, 0)});
        if (int(best.size()) > limit)
            best.pop_back();
    });
    std::vector<sqlite3_int64> rowids;
    for (const auto& e : best)
        rowids.push_back(e.second);
    SqliteStatement whole(open(), rowsStatement(table, rowids.size()), rowidValues(rowids));
    std::unordered_map<sqlite3_int64, Row> read;
    std::optional<typename Table<Row>::Reader> reader;
    while (whole.step()) {
        if (!reader)
            reader = table.reader(whole.row().layout());
        read.emplace(std::get<std::int64_t>(whole.row().at(0)), reader->read(whole.row()));
    }
    std::vector<Row> rows;
    rows.reserve(best.size());
    for (sqlite3_int64 rowid : rowids)
        if (auto it = read.find(rowid); it != read.end())
            rows.push_back(std::move(it->second));
    co_return rows;
}

QCoro::Task<RowList<UserProfile>> AppDatabase::getAllUsersInSlices()
{
    const auto alive = m_alive;
    co_await giveTheEventLoopATurn();
    requireLiveDatabase(alive, open());
    auto& table = userProfiles();
    auto rest = std::make_shared<UsersRest>();
    rest->alive = alive;
    rest->connection = m_connection;
    rest->sqlite = &open();
    rest->rows = std::make_shared<PackedRows>(columnNamesOf(table));
    PackedRows& rows = *rest->rows;
    rest->reader = table.reader(rows.layout());
    // The whole read starts first, and waits on its first row while the keys are read.
    rest->whole = std::make_unique<SqliteStatement>(open(), QStringLiteral("SELECT rowid, * FROM \"user_profiles\";"),
                                                    std::vector<SqlValue>{});
    rest->positions = columnPositions(rest->whole->handle(), table);
    if (!rest->whole->advance()) {
        rows.setComplete();
        co_return RowList<UserProfile>(rest->rows);
    }
    const std::size_t keyColumn = columnIndex(table, QStringLiteral("created_at"));
    rest->keyAt = rest->positions[keyColumn];
    const ColumnInfo& keyInfo = static_cast<const TableBase&>(table).columns()[keyColumn];
    SqliteStatement keys(open(), keyStatement(table, keyInfo.sqlName, rest->positions[keyColumn] >= 0), {});
    // Rows whose created_at the reader must look at; any beyond these are judged as the rest
    // is read.
    std::vector<sqlite3_int64> oddKeys;
    co_await stepInSlices(keys, [&](sqlite3_stmt* s) {
        sqlite3_value* key = sqlite3_column_value(s, 1);
        if (oddKeys.size() < kFirstRows && !plainStoredValue(key, keyInfo))
            oddKeys.push_back(sqlite3_column_int64(s, 0));
        rest->order.add(key, std::uint32_t(rest->rowids.size()));
        rest->rowids.push_back(sqlite3_column_int64(s, 0));
    });
    rest->order.finishReading();
    std::vector<std::uint32_t> first; // places in table order, in the list's order
    const bool all = rest->order.merge([&](std::uint32_t at) { first.push_back(at); },
                                       std::numeric_limits<qint64>::max(), kFirstRows);
    // The first rows, whole, and those whose key the reader must judge (it names a refused one).
    std::vector<sqlite3_int64> wanted = oddKeys;
    for (std::uint32_t at : first)
        wanted.push_back(rest->rowids[at]);
    std::unordered_map<sqlite3_int64, std::uint32_t> packedOf;
    {
        SqliteStatement whole(open(), rowsStatement(table, wanted.size()), rowidValues(wanted));
        const std::vector<int> positions = columnPositions(whole.handle(), table);
        while (whole.advance())
            packedOf.emplace(sqlite3_column_int64(whole.handle(), 0),
                             packUser(rows, whole.handle(), positions, rest->reader));
    }
    rest->packedAt.assign(rest->rowids.size(), kNotRead);
    for (std::uint32_t at : first)
        if (auto it = packedOf.find(rest->rowids[at]); it != packedOf.end()) {
            rest->packedAt[at] = it->second;
            rows.order().push_back(it->second);
        }
    if (all) {
        rows.setComplete();
        co_return RowList<UserProfile>(rest->rows);
    }
    completeLater(rest);
    co_return RowList<UserProfile>(rest->rows);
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
