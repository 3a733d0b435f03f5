#include "core/foundation/date_time.h"

#include "core/foundation/errors.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <string>

namespace korvane {

namespace {

std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

std::int64_t floorMod(std::int64_t a, std::int64_t b)
{
    return a - floorDiv(a, b) * b;
}

// Days from civil date (proleptic Gregorian), Howard Hinnant's algorithm.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + std::int64_t(doe) - 719468;
}

void civilFromDays(std::int64_t z, int& year, int& month, int& day)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = std::int64_t(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = int(doy - (153 * mp + 2) / 5 + 1);
    month = int(mp < 10 ? mp + 3 : mp - 9);
    year = int(y + (month <= 2));
}

std::int64_t utcMicros(std::int64_t year, std::int64_t month, std::int64_t day, std::int64_t hour, std::int64_t minute,
                       std::int64_t second, std::int64_t ms, std::int64_t us)
{
    // Normalise the month first so out-of-range months carry into the year.
    const std::int64_t m0 = month - 1;
    year += floorDiv(m0, 12);
    month = floorMod(m0, 12) + 1;
    const std::int64_t days = daysFromCivil(year, unsigned(month), 1) + (day - 1);
    return ((((days * 24 + hour) * 60 + minute) * 60 + second) * 1000 + ms) * 1000 + us;
}

// The system's time zone with the stretch of time around the last instant asked about in which
// its offset stays the same: a metrics stream asks about one such stretch over and over, and a
// look-up in the zone's transitions costs about a microsecond.
struct LocalZone {
    std::mutex mutex;
    bool read = false;
    std::optional<std::string> tz; // the TZ variable the zone was read under
    QTimeZone zone;
    std::int64_t from = 0, until = 0; // [from, until) in UTC seconds; empty at first
    std::int64_t offset = 0;
};

// Offset of local time from UTC, in seconds, at a UTC instant.
std::int64_t localOffsetAt(std::int64_t utcSeconds)
{
    static LocalZone local;
    const std::lock_guard lock(local.mutex);
    // Re-read the zone only when TZ changed (tests and users may set it while running).
    const char* tzEnv = std::getenv("TZ");
    const std::optional<std::string> tz = tzEnv ? std::optional(std::string(tzEnv)) : std::nullopt;
    if (!local.read || tz != local.tz) {
        local.read = true;
        local.tz = tz;
        local.zone = QTimeZone::systemTimeZone();
        local.from = local.until = 0;
    }
    if (utcSeconds >= local.from && utcSeconds < local.until)
        return local.offset;
    if (!local.zone.isValid())
        return 0;
    const QDateTime at = QDateTime::fromSecsSinceEpoch(utcSeconds, Qt::UTC);
    local.offset = local.zone.offsetFromUtc(at);
    local.from = local.until = 0;
    if (local.zone.hasTransitions()) {
        // A transition at this very second starts the stretch: look before the next second.
        const QTimeZone::OffsetData before = local.zone.previousTransition(at.addSecs(1));
        const QTimeZone::OffsetData after = local.zone.nextTransition(at);
        local.from =
            before.atUtc.isValid() ? before.atUtc.toSecsSinceEpoch() : std::numeric_limits<std::int64_t>::min();
        local.until = after.atUtc.isValid() ? after.atUtc.toSecsSinceEpoch() : std::numeric_limits<std::int64_t>::max();
    }
    return local.offset;
}

// UTC microseconds of a wall-clock time read in local time.
std::int64_t localToUtcMicros(std::int64_t wallMicros)
{
    // Iterate the offset: good on both sides of a transition.
    const std::int64_t wallSec = floorDiv(wallMicros, 1000000);
    std::int64_t offset = localOffsetAt(wallSec);
    offset = localOffsetAt(wallSec - offset);
    return wallMicros - offset * 1000000;
}

Clock::Source& clockSource()
{
    static Clock::Source source;
    return source;
}

// Appends v in at least width digits, zero-padded, after a '-' when negative.
void appendPadded(QString& s, std::int64_t v, int width)
{
    if (v < 0)
        s += QLatin1Char('-');
    const std::uint64_t magnitude = v < 0 ? 0 - std::uint64_t(v) : std::uint64_t(v);
    char digits[20];
    const qsizetype n = std::to_chars(digits, digits + sizeof digits, magnitude).ptr - digits;
    for (qsizetype i = n; i < width; ++i)
        s += QLatin1Char('0');
    s += QLatin1String(digits, n);
}

} // namespace

DateTime DateTime::fromMicrosecondsSinceEpoch(std::int64_t micros, bool isUtc)
{
    DateTime d;
    d.m_micros = micros;
    d.m_utc = isUtc;
    return d;
}

DateTime DateTime::fromMillisecondsSinceEpoch(std::int64_t millis, bool isUtc)
{
    return fromMicrosecondsSinceEpoch(millis * 1000, isUtc);
}

DateTime DateTime::fromSecondsSinceEpoch(std::int64_t seconds, bool isUtc)
{
    return fromMicrosecondsSinceEpoch(seconds * 1000000, isUtc);
}

DateTime DateTime::utc(int year, int month, int day, int hour, int minute, int second, int millisecond, int microsecond)
{
    return fromMicrosecondsSinceEpoch(utcMicros(year, month, day, hour, minute, second, millisecond, microsecond),
                                      true);
}

DateTime DateTime::local(int year, int month, int day, int hour, int minute, int second, int millisecond,
                         int microsecond)
{
    const std::int64_t wall = utcMicros(year, month, day, hour, minute, second, millisecond, microsecond);
    return fromMicrosecondsSinceEpoch(localToUtcMicros(wall), false);
}

DateTime DateTime::now()
{
    return Clock::now();
}

std::int64_t DateTime::millisecondsSinceEpoch() const
{
    return m_micros / 1000;
}

DateTime::Fields DateTime::fields() const
{
    std::int64_t wall = m_micros;
    if (!m_utc)
        wall += localOffsetAt(floorDiv(m_micros, 1000000)) * 1000000;
    const std::int64_t days = floorDiv(wall, 86400LL * 1000000);
    std::int64_t rest = wall - days * 86400LL * 1000000;
    Fields f{};
    civilFromDays(days, f.year, f.month, f.day);
    f.microsecond = int(rest % 1000);
    rest /= 1000;
    f.millisecond = int(rest % 1000);
    rest /= 1000;
    f.second = int(rest % 60);
    rest /= 60;
    f.minute = int(rest % 60);
    f.hour = int(rest / 60);
    return f;
}

int DateTime::weekday() const
{
    std::int64_t wall = m_micros;
    if (!m_utc)
        wall += localOffsetAt(floorDiv(m_micros, 1000000)) * 1000000;
    const std::int64_t days = floorDiv(wall, 86400LL * 1000000);
    // 1970-01-01 was a Thursday (4).
    return int(floorMod(days + 3, 7)) + 1;
}

QString DateTime::format(QChar separator) const
{
    // Written into one text: this runs for every metrics frame.
    const Fields f = fields();
    QString s;
    s.reserve(32);
    if (f.year >= 0 && f.year <= 9999) {
        appendPadded(s, f.year, 4);
    } else {
        s += f.year < 0 ? QLatin1Char('-') : QLatin1Char('+');
        appendPadded(s, f.year < 0 ? -f.year : f.year, 6);
    }
    s += QLatin1Char('-');
    appendPadded(s, f.month, 2);
    s += QLatin1Char('-');
    appendPadded(s, f.day, 2);
    s += separator;
    appendPadded(s, f.hour, 2);
    s += QLatin1Char(':');
    appendPadded(s, f.minute, 2);
    s += QLatin1Char(':');
    appendPadded(s, f.second, 2);
    s += QLatin1Char('.');
    appendPadded(s, f.millisecond, 3);
    if (f.microsecond != 0)
        appendPadded(s, f.microsecond, 3);
    if (m_utc)
        s += QLatin1Char('Z');
    return s;
}

QString DateTime::toIso8601String() const
{
    return format(QLatin1Char('T'));
}
QString DateTime::toString() const
{
    return format(QLatin1Char(' '));
}

namespace {

// The parts of an ISO-8601 text as the pattern below captures them.
struct IsoParts {
    std::int64_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    std::int64_t fraction = 0; // microseconds: the first six digits of the fraction
    bool hasZone = false;
    bool zoneHasOffset = false; // +hh[:mm] or -hh[:mm] rather than Z
    bool negativeOffset = false;
    std::int64_t offsetHours = 0, offsetMinutes = 0;
};

bool asciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The form servers write, 2026-01-05T10:00:00[.fff…][Z], read without the regular expression
// (a week of history has 60,000 of them). It is a form the pattern reads in one way only, so the
// parts are the same; any other text is left to the pattern.
bool readCommonForm(QStringView t, IsoParts& p)
{
    const qsizetype n = t.size();
    if (n < 19 || t[4] != QLatin1Char('-') || t[7] != QLatin1Char('-') ||
        (t[10] != QLatin1Char('T') && t[10] != QLatin1Char(' ')) || t[13] != QLatin1Char(':') ||
        t[16] != QLatin1Char(':'))
        return false;
    auto number = [&](qsizetype from, qsizetype digits, std::int64_t& out) {
        std::int64_t v = 0;
        for (qsizetype i = from; i < from + digits; ++i) {
            if (!asciiDigit(t[i]))
                return false;
            v = v * 10 + (t[i].unicode() - '0');
        }
        out = v;
        return true;
    };
    if (!number(0, 4, p.year) || !number(5, 2, p.month) || !number(8, 2, p.day) || !number(11, 2, p.hour) ||
        !number(14, 2, p.minute) || !number(17, 2, p.second))
        return false;
    qsizetype i = 19;
    if (i < n && (t[i] == QLatin1Char('.') || t[i] == QLatin1Char(','))) {
        const qsizetype first = ++i;
        while (i < n && asciiDigit(t[i]))
            ++i;
        if (i == first)
            return false;
        for (qsizetype k = 0; k < 6; ++k)
            p.fraction = p.fraction * 10 + (first + k < i ? t[first + k].unicode() - '0' : 0);
    }
    if (i < n && t[i] == QLatin1Char('Z')) {
        p.hasZone = true;
        ++i;
    }
    return i == n;
}

bool readPattern(const QString& text, IsoParts& p)
{
    // Upper-case T and Z only, the zone straight after the time, and at least hours and
    // minutes once a time is given.
    static const QRegularExpression re(QStringLiteral(
        R"(^([+-]?[0-9]{4,6})-?([0-9]{2})-?([0-9]{2})(?:[ T]([0-9]{2}):?([0-9]{2})(?::?([0-9]{2})(?:[.,]([0-9]+))?)?(Z|([-+])([0-9]{2})(?::?([0-9]{2}))?)?)?$)"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return false;
    p = IsoParts();
    // Views, not copies: this runs for every metrics frame.
    auto num = [&](int i) {
        const QStringView part = m.capturedView(i);
        return part.isEmpty() ? 0 : part.toLongLong();
    };
    p.year = num(1);
    p.month = num(2);
    p.day = num(3);
    p.hour = num(4);
    p.minute = num(5);
    p.second = num(6);
    const QStringView frac = m.capturedView(7);
    for (int i = 0; i < 6; ++i)
        p.fraction = p.fraction * 10 + (i < frac.size() ? frac[i].digitValue() : 0);
    p.hasZone = !m.capturedView(8).isEmpty();
    p.zoneHasOffset = !m.capturedView(9).isEmpty();
    p.negativeOffset = m.capturedView(9) == QLatin1String("-");
    p.offsetHours = num(10);
    p.offsetMinutes = num(11);
    return true;
}

} // namespace

std::optional<DateTime> DateTime::tryParse(const QString& text)
{
    IsoParts p;
    if (!readCommonForm(text, p) && !readPattern(text, p))
        return std::nullopt;
    // The range of instants a value can hold: 100,000,000 days either side of the epoch.
    if (p.year < -271821 || p.year > 275760)
        return std::nullopt;
    if (p.month < 1 || p.month > 12 || p.day < 1 || p.hour > 23 || p.minute > 59 || p.second > 59)
        return std::nullopt;
    // A day the month has: the next month's first day minus one.
    const std::int64_t nextMonth =
        p.month == 12 ? daysFromCivil(p.year + 1, 1, 1) : daysFromCivil(p.year, unsigned(p.month + 1), 1);
    if (p.day > nextMonth - daysFromCivil(p.year, unsigned(p.month), 1))
        return std::nullopt;
    const std::int64_t wall = utcMicros(p.year, p.month, p.day, p.hour, p.minute, p.second, 0, p.fraction);
    if (!p.hasZone)
        return fromMicrosecondsSinceEpoch(localToUtcMicros(wall), false);
    std::int64_t offsetMinutes = 0;
    if (p.zoneHasOffset) {
        if (p.offsetHours > 23 || p.offsetMinutes > 59)
            return std::nullopt;
        offsetMinutes = (p.offsetHours * 60 + p.offsetMinutes) * (p.negativeOffset ? -1 : 1);
    }
    return fromMicrosecondsSinceEpoch(wall - offsetMinutes * 60 * 1000000, true);
}

DateTime DateTime::parse(const QString& text)
{
    if (auto d = tryParse(text))
        return *d;
    throw FormatException(QStringLiteral("Invalid date format\n") + text);
}

DateTime Clock::now()
{
    if (const auto& source = clockSource())
        return source();
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return DateTime::fromMicrosecondsSinceEpoch(std::chrono::duration_cast<std::chrono::microseconds>(now).count(),
                                                false);
}

void Clock::setSource(Source source)
{
    clockSource() = std::move(source);
}

} // namespace korvane
