#include "core/database/sql_value.h"

#include "core/foundation/number_format.h"

#include <QHash>
#include <cmath>
#include <limits>

namespace korvane {

std::size_t hashSqlValue(const SqlValue& v)
{
    switch (v.index()) {
    case 1:
        return std::hash<std::int64_t>()(std::get<std::int64_t>(v)) ^ 0x1;
    case 2:
        return std::hash<double>()(std::get<double>(v)) ^ 0x2;
    case 3:
        return qHash(std::get<QString>(v)) ^ 0x3;
    default:
        return 0x9e3779b9;
    }
}

QString describeSqlValue(const SqlValue& v)
{
    switch (v.index()) {
    case 1:
        return QString::number(std::get<std::int64_t>(v));
    case 2:
        return formatDouble(std::get<double>(v));
    case 3:
        return QLatin1Char('\'') + std::get<QString>(v) + QLatin1Char('\'');
    default:
        return QStringLiteral("NULL");
    }
}

const char* sqlTypeName(ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::Text:
        return "TEXT";
    case ColumnKind::Real:
        return "REAL";
    case ColumnKind::Integer:
    case ColumnKind::DateTime:
    case ColumnKind::Boolean:
        break;
    }
    return "INTEGER";
}

SqliteException::SqliteException(int extendedCode, const QString& sqliteMessage, QString statement)
    : Exception(QStringLiteral("SQLite error %1: %2").arg(extendedCode).arg(sqliteMessage)), m_code(extendedCode),
      m_sqliteMessage(sqliteMessage), m_statement(std::move(statement))
{
}

std::optional<QString> SqlCodec<QString>::read(const SqlValue& v)
{
    switch (v.index()) {
    case 1:
        return QString::number(std::get<std::int64_t>(v));
    case 2:
        return formatDouble(std::get<double>(v));
    case 3:
        return std::get<QString>(v);
    default:
        return std::nullopt;
    }
}

std::optional<std::int64_t> SqlCodec<std::int64_t>::read(const SqlValue& v)
{
    switch (v.index()) {
    case 1:
        return std::get<std::int64_t>(v);
    case 2: {
        const double d = std::trunc(std::get<double>(v));
        // Out-of-range reals have no integer value; refuse them rather than invoke UB.
        if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0))
            throw FormatException(QStringLiteral("Stored real %1 is not an integer").arg(formatDouble(d)));
        return std::int64_t(d);
    }
    case 3: {
        const QString& s = std::get<QString>(v);
        bool ok = false;
        const qlonglong n = s.trimmed().toLongLong(&ok, 10);
        if (!ok)
            throw FormatException(QStringLiteral("Invalid radix-10 number\n") + s);
        return std::int64_t(n);
    }
    default:
        return std::nullopt;
    }
}

std::optional<double> SqlCodec<double>::read(const SqlValue& v)
{
    switch (v.index()) {
    case 1:
        return double(std::get<std::int64_t>(v));
    case 2:
        return std::get<double>(v);
    case 3:
        throw TypeError(QStringLiteral("Stored text '%1' is not a real number").arg(std::get<QString>(v)));
    default:
        return std::nullopt;
    }
}

std::optional<bool> SqlCodec<bool>::read(const SqlValue& v)
{
    switch (v.index()) {
    case 1:
        return std::get<std::int64_t>(v) != 0;
    case 2:
        return std::get<double>(v) != 0.0;
    case 3:
        return true; // not 0, so true
    default:
        return std::nullopt;
    }
}

std::optional<DateTime> SqlCodec<DateTime>::read(const SqlValue& v)
{
    const auto seconds = SqlCodec<std::int64_t>::read(v);
    if (!seconds)
        return std::nullopt;
    // The instants a date-time can hold: 100,000,000 days either side of the epoch. Beyond
    // that the conversion to microseconds would overflow.
    constexpr std::int64_t kMaxSeconds = 100'000'000LL * 86'400;
    if (*seconds < -kMaxSeconds || *seconds > kMaxSeconds)
        throw FormatException(
            QStringLiteral("Stored date-time %1 is outside the range of representable instants (%2 to %3 seconds)")
                .arg(*seconds)
                .arg(-kMaxSeconds)
                .arg(kMaxSeconds));
    return DateTime::fromMillisecondsSinceEpoch(*seconds * 1000, false);
}

std::int64_t SqlCodec<DateTime>::unixMillis(const DateTime& v)
{
    const std::int64_t us = v.microsecondsSinceEpoch();
    std::int64_t ms = us / 1000;
    if (us % 1000 != 0 && us < 0)
        --ms;
    return ms;
}

std::int64_t SqlCodec<DateTime>::unixSeconds(const DateTime& v)
{
    return unixMillis(v) / 1000;
}

QString textLiteral(std::string_view text)
{
    QString s = QString::fromUtf8(text.data(), qsizetype(text.size()));
    s.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

QString realLiteral(double value)
{
    // formatDouble keeps ".0" on whole values, which is the form a real default needs.
    return formatDouble(value);
}

} // namespace korvane
