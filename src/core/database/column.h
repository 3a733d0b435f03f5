#pragma once

#include "core/database/sql_value.h"

#include <QString>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <utility>

namespace korvane {

// ------------------------------------------------------------------ declarations
// A column is declared once, at compile time, bound to its row-class member:
//   col(&WeightEntry::userId, "user_id").references("user_profiles", "id")
// Its kind and NULL-ness follow from the member's type (QString, std::int64_t, double, bool,
// DateTime, or an optional of one for a NULL column).

struct ColumnDefault {
    enum class Kind : std::uint8_t { None, Now, Text, Integer, Real, Boolean, Null };
    Kind kind = Kind::None;
    std::string_view text{};
    std::int64_t integer = 0;
    double real = 0.0;
};

// What a default constant of a field's kind is given as.
template <class Base> struct DefaultArg;
template <> struct DefaultArg<QString> {
    using type = std::string_view;
    static constexpr ColumnDefault make(type v) { return {ColumnDefault::Kind::Text, v, 0, 0.0}; }
};
template <> struct DefaultArg<std::int64_t> {
    using type = std::int64_t;
    static constexpr ColumnDefault make(type v) { return {ColumnDefault::Kind::Integer, {}, v, 0.0}; }
};
template <> struct DefaultArg<double> {
    using type = double;
    static constexpr ColumnDefault make(type v) { return {ColumnDefault::Kind::Real, {}, 0, v}; }
};
template <> struct DefaultArg<bool> {
    using type = bool;
    static constexpr ColumnDefault make(type v) { return {ColumnDefault::Kind::Boolean, {}, v ? 1 : 0, 0.0}; }
};
template <> struct DefaultArg<DateTime> {
    using type = std::int64_t; // Unix seconds
    static constexpr ColumnDefault make(type v) { return {ColumnDefault::Kind::Integer, {}, v, 0.0}; }
};

template <class Row, class T> struct Column {
    using RowType = Row;
    using Field = T;
    using Base = typename FieldType<T>::Base;
    static constexpr ColumnKind kind = SqlCodec<Base>::kind;
    static constexpr bool nullable = FieldType<T>::nullable;

    T Row::*member;
    std::string_view sqlName;
    ColumnDefault defaultValue{};
    std::string_view refTable{};
    std::string_view refColumn{};

    constexpr Column defaultsTo(typename DefaultArg<Base>::type v) const
    {
        Column c = *this;
        c.defaultValue = DefaultArg<Base>::make(v);
        return c;
    }
    // CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER): the current time in Unix seconds.
    constexpr Column defaultNow() const
    {
        static_assert(kind == ColumnKind::DateTime, "only date-time columns default to now");
        Column c = *this;
        c.defaultValue.kind = ColumnDefault::Kind::Now;
        return c;
    }
    constexpr Column references(std::string_view table, std::string_view column) const
    {
        Column c = *this;
        c.refTable = table;
        c.refColumn = column;
        return c;
    }
};

template <class Row, class T> constexpr Column<Row, T> col(T Row::*member, std::string_view sqlName)
{
    return Column<Row, T>{member, sqlName};
}

// ------------------------------------------------------------------ run-time form
// The column definition as the descriptors hand it out, built once per table.
struct ColumnInfo {
    QString sqlName;
    QString tableName;
    QString fieldName; // sqlName in lower camel case; also the JSON key
    ColumnKind kind = ColumnKind::Text;
    bool nullable = false;
    bool hasDefault = false;
    QString defaultSql; // as written after DEFAULT
    QString constraint; // REFERENCES … or the boolean check; empty when none
    QString quotedName; // "sql_name"
    QString definition; // the column's part of CREATE TABLE

    // NOT NULL without a default: an insert must give it.
    bool requiredOnInsert() const { return !nullable && !hasDefault; }
};

QString fieldNameOf(std::string_view sqlName);
ColumnInfo makeColumnInfo(std::string_view table, std::string_view sqlName, ColumnKind kind, bool nullable,
                          const ColumnDefault& def, std::string_view refTable, std::string_view refColumn);

template <class Row, class T> ColumnInfo columnInfo(std::string_view table, const Column<Row, T>& c)
{
    return makeColumnInfo(table, c.sqlName, c.kind, c.nullable, c.defaultValue, c.refTable, c.refColumn);
}

// ------------------------------------------------------------------ companion fields
// One field of a companion: absent, or present with a value. For a NULL column T is an optional,
// and a present std::nullopt writes SQL NULL.
template <class T> class ColumnValue {
public:
    ColumnValue() = default;
    template <class U>
    requires std::is_constructible_v<T, U&&> ColumnValue(U&& value) : m_present(true), m_value(std::forward<U>(value))
    {
    }
    static ColumnValue absent() { return {}; }

    bool present() const { return m_present; }
    const T& value() const { return m_value; }

    bool operator==(const ColumnValue& o) const
    {
        return m_present == o.m_present && (!m_present || m_value == o.m_value);
    }

private:
    bool m_present = false;
    T m_value{};
};

} // namespace korvane
