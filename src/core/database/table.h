#pragma once

#include "core/database/column.h"
#include "core/database/result_row.h"

#include <QString>
#include <array>
#include <tuple>
#include <typeinfo>
#include <vector>

namespace korvane {

// Something the schema creates: a table or an index.
class SchemaEntity {
public:
    virtual ~SchemaEntity() = default;
    virtual const QString& entityName() const = 0;
    virtual QString createStatement() const = 0;
};

// An index definition with the exact statement that creation runs.
class Index final : public SchemaEntity {
public:
    Index(QString name, QString statement) : m_name(std::move(name)), m_statement(std::move(statement)) {}
    const QString& entityName() const override { return m_name; }
    QString createStatement() const override { return m_statement; }

private:
    QString m_name;
    QString m_statement;
};

// The present columns of a partial row, in column order, keyed by SQL name, each value already
// converted for writing (SQL NULL for a present null).
class ColumnMap {
public:
    using Entry = std::pair<QString, SqlValue>;
    void add(QString column, SqlValue value) { m_entries.emplace_back(std::move(column), std::move(value)); }
    const std::vector<Entry>& entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.empty(); }
    int size() const { return int(m_entries.size()); }
    bool contains(QStringView column) const { return find(column) != nullptr; }
    // The value under column, or nullptr when the column is absent.
    const SqlValue* find(QStringView column) const;
    bool operator==(const ColumnMap& o) const;
    std::size_t hash() const;

private:
    std::vector<Entry> m_entries;
};

struct IntegrityFailure {
    QString field; // the row field name
    QString reason;
    bool operator==(const IntegrityFailure&) const = default;
};

// What every table descriptor offers, whatever its row class.
class TableBase : public SchemaEntity {
public:
    TableBase(QString sqlName, const std::vector<ColumnInfo>& columns, int keyColumn);

    const QString& sqlName() const { return m_sqlName; }
    const QString& entityName() const override { return m_sqlName; }
    // The column definitions in column order.
    const std::vector<ColumnInfo>& columns() const { return m_columns; }
    const ColumnInfo* column(QStringView sqlName) const;
    // The set of key columns: always the one column id (key for app_settings).
    std::vector<const ColumnInfo*> primaryKey() const { return {&m_columns[std::size_t(m_key)]}; }
    const ColumnInfo& keyColumn() const { return m_columns[std::size_t(m_key)]; }

    // CREATE TABLE IF NOT EXISTS "t" (…, PRIMARY KEY ("id"));
    QString createStatement() const override { return createStatementAs(m_sqlName); }
    // The same columns under another table name (rebuilding a table).
    QString createStatementAs(const QString& tableName) const;

    // Empty when the partial row is acceptable for an insert (inserting) or an update.
    std::vector<IntegrityFailure> validateIntegrity(const ColumnMap& columns, bool inserting) const;
    // Throws InvalidDataException naming the companion and every failure.
    void checkIntegrity(const QString& companionName, const ColumnMap& columns, bool inserting) const;

    // Same descriptor class and same SQL name.
    bool operator==(const TableBase& o) const { return typeid(*this) == typeid(o) && m_sqlName == o.m_sqlName; }
    std::size_t hash() const;

private:
    QString m_sqlName;
    const std::vector<ColumnInfo>& m_columns;
    int m_key;
};

// One table, declared once by specialising TableSchema<Row>:
//   static constexpr std::string_view sqlName, rowClass;
//   static constexpr std::tuple columns{col(&Row::id, "id"), …};
//   (optional) static constexpr std::string_view primaryKey = "key";
template <class Row> struct TableSchema;

template <class Row>
concept DatabaseRow = requires
{
    TableSchema<Row>::sqlName;
    TableSchema<Row>::rowClass;
    std::tuple_size_v<std::remove_cv_t<decltype(TableSchema<Row>::columns)>>;
};

// A companion is declared by specialising CompanionSchema<C>:
//   using Row = WeightEntry;
//   static constexpr std::string_view className = "WeightEntriesCompanion";
//   static constexpr std::tuple fields{&C::id, &C::userId, …}; // every column, in column order
template <class C> struct CompanionSchema;

template <class C>
concept DatabaseCompanion = requires
{
    typename CompanionSchema<C>::Row;
    CompanionSchema<C>::fields;
};

// Defined in row_ops.h.
template <DatabaseCompanion C> QString companionName();
template <DatabaseCompanion C> ColumnMap toColumns(const C& companion);

namespace detail {

template <class Row> constexpr std::size_t columnCount()
{
    return std::tuple_size_v<std::remove_cv_t<decltype(TableSchema<Row>::columns)>>;
}

template <class Row, class F> void forEachColumn(F&& f)
{
    std::apply([&](const auto&... c) { (f(c), ...); }, TableSchema<Row>::columns);
}

template <class Row, class F> void forEachColumnIndexed(F&& f)
{
    [&]<std::size_t... I>(std::index_sequence<I...>)
    {
        (f(std::integral_constant<std::size_t, I>{}, std::get<I>(TableSchema<Row>::columns)), ...);
    }
    (std::make_index_sequence<columnCount<Row>()>{});
}

template <class Row> constexpr std::string_view primaryKeyName()
{
    if constexpr (requires { TableSchema<Row>::primaryKey; })
        return TableSchema<Row>::primaryKey;
    else
        return "id";
}

template <class Row> const std::vector<ColumnInfo>& columnInfos()
{
    static const std::vector<ColumnInfo> infos = [] {
        std::vector<ColumnInfo> v;
        v.reserve(columnCount<Row>());
        forEachColumn<Row>([&](const auto& c) { v.push_back(columnInfo(TableSchema<Row>::sqlName, c)); });
        return v;
    }();
    return infos;
}

template <class Row> int keyIndex()
{
    const auto& infos = columnInfos<Row>();
    const QString key = QString::fromUtf8(primaryKeyName<Row>().data(), qsizetype(primaryKeyName<Row>().size()));
    for (int i = 0; i < int(infos.size()); ++i)
        if (infos[std::size_t(i)].sqlName == key)
            return i;
    return 0;
}

[[noreturn]] void throwMissingValue(const ColumnInfo& column);
// Rethrows the conversion failure being handled with the table, the column and the row's key
// added to its message, so that a bad stored value can be found in the file.
[[noreturn]] void rethrowWithPlace(const ColumnInfo& column, const ColumnInfo& keyColumn, const SqlValue& key);

// Reads one field from a stored value; a NOT NULL column without a value fails the read.
template <class T> T readField(const SqlValue& v, const ColumnInfo& info)
{
    if constexpr (FieldType<T>::nullable) {
        return SqlCodec<typename FieldType<T>::Base>::read(v);
    } else {
        auto r = SqlCodec<T>::read(v);
        if (!r)
            throwMissingValue(info);
        return std::move(*r);
    }
}

} // namespace detail

// The descriptor of one table: SQL name, columns, key, CREATE TABLE, integrity check and the row
// reader that builds Row objects from result rows, finding columns by name.
template <class Row> class Table final : public TableBase {
public:
    using RowType = Row;
    static constexpr std::size_t columnCount = detail::columnCount<Row>();

    Table() : TableBase(qs(TableSchema<Row>::sqlName), detail::columnInfos<Row>(), detail::keyIndex<Row>()) {}

    // Column positions in one result layout, resolved once per result set.
    class Reader {
    public:
        Row read(const ResultRow& row) const
        {
            Row out{};
            const auto& infos = detail::columnInfos<Row>();
            static const SqlValue null;
            detail::forEachColumnIndexed<Row>([&](auto i, const auto& c) {
                using T = typename std::remove_cvref_t<decltype(c)>::Field;
                const int at = m_positions[i];
                try {
                    out.*(c.member) = detail::readField<T>(at < 0 ? null : row.at(at), infos[i]);
                } catch (const Error&) {
                    detail::rethrowWithPlace(infos[i], infos[std::size_t(detail::keyIndex<Row>())],
                                             m_keyPosition < 0 ? null : row.at(m_keyPosition));
                }
            });
            return out;
        }

    private:
        friend class Table;
        std::array<int, columnCount> m_positions{};
        int m_keyPosition = -1;
    };

    // With a prefix, the key of each column is "<prefix>.<column>".
    Reader reader(const ColumnLayout& layout, QStringView prefix = {}) const
    {
        Reader r;
        const auto& infos = columns();
        for (std::size_t i = 0; i < columnCount; ++i) {
            if (prefix.isEmpty())
                r.m_positions[i] = layout.indexOf(infos[i].sqlName);
            else
                r.m_positions[i] = layout.indexOf(prefix.toString() + QLatin1Char('.') + infos[i].sqlName);
        }
        r.m_keyPosition = r.m_positions[std::size_t(detail::keyIndex<Row>())];
        return r;
    }

    // The row reader for a single row.
    Row map(const ResultRow& row, QStringView prefix = {}) const { return reader(row.layout(), prefix).read(row); }

private:
    static QString qs(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
};

} // namespace korvane
