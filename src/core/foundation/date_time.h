#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

namespace korvane {

// An instant to the microsecond with a flag for UTC or local time. Two values are equal only
// when they denote the same microsecond and have the same flag; ordering compares instants.
class DateTime {
public:
    DateTime() = default; // the epoch, UTC

    static DateTime fromMicrosecondsSinceEpoch(std::int64_t micros, bool isUtc = false);
    static DateTime fromMillisecondsSinceEpoch(std::int64_t millis, bool isUtc = false);
    static DateTime fromSecondsSinceEpoch(std::int64_t seconds, bool isUtc = false);
    // Components in local time or UTC; out-of-range components carry over as in mktime.
    static DateTime local(int year, int month = 1, int day = 1, int hour = 0, int minute = 0, int second = 0,
                          int millisecond = 0, int microsecond = 0);
    static DateTime utc(int year, int month = 1, int day = 1, int hour = 0, int minute = 0, int second = 0,
                        int millisecond = 0, int microsecond = 0);
    // The current local time, from the process clock (tests can set it).
    static DateTime now();

    // ISO-8601: a date, optionally a time (T or blank, hours and minutes at least) with fraction,
    // optionally Z or +hh[:mm] straight after it; the date must exist.
    // With a zone the value is UTC, without it is local. Throws FormatException.
    static DateTime parse(const QString& text);
    static std::optional<DateTime> tryParse(const QString& text);

    std::int64_t microsecondsSinceEpoch() const { return m_micros; }
    std::int64_t millisecondsSinceEpoch() const; // truncated toward zero
    bool isUtc() const { return m_utc; }
    DateTime toUtc() const { return fromMicrosecondsSinceEpoch(m_micros, true); }
    DateTime toLocal() const { return fromMicrosecondsSinceEpoch(m_micros, false); }
    DateTime addMicroseconds(std::int64_t micros) const { return fromMicrosecondsSinceEpoch(m_micros + micros, m_utc); }
    DateTime addSeconds(std::int64_t seconds) const { return addMicroseconds(seconds * 1000000); }
    DateTime addDays(std::int64_t days) const { return addSeconds(days * 86400); }
    // Microseconds from other to this.
    std::int64_t differenceMicros(const DateTime& other) const { return m_micros - other.m_micros; }

    // Components in this value's own zone (local or UTC).
    int year() const { return fields().year; }
    int month() const { return fields().month; }
    int day() const { return fields().day; }
    int hour() const { return fields().hour; }
    int minute() const { return fields().minute; }
    int second() const { return fields().second; }
    int millisecond() const { return fields().millisecond; }
    int microsecond() const { return fields().microsecond; }
    int weekday() const; // 1 = Monday .. 7 = Sunday

    // 2026-01-05T10:00:00.000[uuu][Z]
    QString toIso8601String() const;
    // 2026-01-05 10:00:00.000[uuu][Z]
    QString toString() const;

    bool operator==(const DateTime& o) const { return m_micros == o.m_micros && m_utc == o.m_utc; }
    bool operator!=(const DateTime& o) const { return !(*this == o); }
    bool isBefore(const DateTime& o) const { return m_micros < o.m_micros; }
    bool isAfter(const DateTime& o) const { return m_micros > o.m_micros; }
    bool isAtSameMomentAs(const DateTime& o) const { return m_micros == o.m_micros; }
    std::size_t hash() const { return std::hash<std::int64_t>()(m_micros) * 31 + (m_utc ? 1 : 0); }

private:
    struct Fields {
        int year, month, day, hour, minute, second, millisecond, microsecond;
    };
    Fields fields() const;
    QString format(QChar separator) const;

    std::int64_t m_micros = 0;
    bool m_utc = true;
};

// The process clock. Tests replace it; the program reads the system clock.
class Clock {
public:
    using Source = std::function<DateTime()>;
    static DateTime now();
    static void setSource(Source source); // empty restores the system clock
};

} // namespace korvane

template <> struct std::hash<korvane::DateTime> {
    std::size_t operator()(const korvane::DateTime& d) const { return d.hash(); }
};
