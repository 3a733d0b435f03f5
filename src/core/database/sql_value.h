#pragma once

#include "core/foundation/date_time.h"
#include "core/foundation/errors.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

namespace korvane {

// One SQL value as SQLite stores it: NULL, INTEGER, REAL or TEXT.
using SqlValue = std::variant<std::monostate, std::int64_t, double, QString>;

inline bool isNull(const SqlValue& v)
{
    return std::holds_alternative<std::monostate>(v);
}
std::size_t hashSqlValue(const SqlValue& v);
// For messages and tests: NULL, 42, 1.5, 'text'.
QString describeSqlValue(const SqlValue& v);

// The five kinds a declared column can have.
enum class ColumnKind { Text, Integer, Real, DateTime, Boolean };

// The SQL type written into CREATE TABLE for a kind.
const char* sqlTypeName(ColumnKind kind);

// Failures reported by SQLite itself, unchanged: its message and extended result code.
class SqliteException : public Exception {
public:
    SqliteException(int extendedCode, const QString& sqliteMessage, QString statement = {});
    int extendedCode() const { return m_code; }
    int primaryCode() const { return m_code & 0xff; }
    const QString& sqliteMessage() const { return m_sqliteMessage; }
    // The statement text with "?" placeholders (never bound values); empty when none ran.
    const QString& statement() const { return m_statement; }

private:
    int m_code;
    QString m_sqliteMessage;
    QString m_statement;
};

// A write refused before any SQL ran (integrity check of a companion).
class InvalidDataException : public Exception {
public:
    using Exception::Exception;
};

// Value conversions between row fields and SQL, one codec per kind. read() gives no value for
// a stored NULL and throws FormatException/TypeError for a stored value of the wrong form.
template <class T> struct SqlCodec;

template <> struct SqlCodec<QString> {
    static constexpr ColumnKind kind = ColumnKind::Text;
    static SqlValue write(const QString& v) { return v; }
    static std::optional<QString> read(const SqlValue& v);
};

template <> struct SqlCodec<std::int64_t> {
    static constexpr ColumnKind kind = ColumnKind::Integer;
    static SqlValue write(std::int64_t v) { return v; }
    static std::optional<std::int64_t> read(const SqlValue& v);
};

template <> struct SqlCodec<double> {
    static constexpr ColumnKind kind = ColumnKind::Real;
    static SqlValue write(double v) { return v; }
    static std::optional<double> read(const SqlValue& v);
};

template <> struct SqlCodec<bool> {
    static constexpr ColumnKind kind = ColumnKind::Boolean;
    static SqlValue write(bool v) { return std::int64_t(v ? 1 : 0); }
    static std::optional<bool> read(const SqlValue& v);
};

template <> struct SqlCodec<DateTime> {
    static constexpr ColumnKind kind = ColumnKind::DateTime;
    static SqlValue write(const DateTime& v) { return unixSeconds(v); }
    static std::optional<DateTime> read(const SqlValue& v);
    // Whole milliseconds rounded down, then divided by 1000 toward zero: the sub-second part
    // is dropped, and -0.5 s is stored as 0.
    static std::int64_t unixSeconds(const DateTime& v);
    // Milliseconds since the epoch, rounded down (the JSON form).
    static std::int64_t unixMillis(const DateTime& v);
};

// A row field type: the kind's value, or an optional of it for a NULL column.
template <class T> struct FieldType {
    using Base = T;
    static constexpr bool nullable = false;
};
template <class T> struct FieldType<std::optional<T>> {
    using Base = T;
    static constexpr bool nullable = true;
};

template <class T> SqlValue writeField(const T& v)
{
    if constexpr (FieldType<T>::nullable)
        return v ? SqlCodec<typename FieldType<T>::Base>::write(*v) : SqlValue{};
    else
        return SqlCodec<T>::write(v);
}

// SQL literals for column defaults.
QString textLiteral(std::string_view text);
QString realLiteral(double value);

} // namespace korvane
