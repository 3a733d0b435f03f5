/*
 * Qt Test checks for the foundation layer: parsing ISO-8601 text into DateTime and formatting it
 * back, both in UTC and in local time, and keeping local fields in step with the C library across
 * offset changes. It also checks double and fixed-point formatting, error texts, debug console
 * capture, the settable clock and the URL launcher's filter. Each slot named X_data adds rows that
 * QtTest feeds one at a time to slot X through QFETCH. Local expectations assume the process runs
 * with TZ set to Europe/Warsaw, and ZoneScope swaps TZ for a single test. Clock and UrlLauncher
 * keep a process-wide replaceable source, so each test that sets one resets it to empty
 * afterwards.
 */
#include "core/foundation/date_time.h"
#include "core/foundation/errors.h"
#include "core/foundation/number_format.h"
#include "core/platform/debug_console.h"
#include "core/platform/url_launcher.h"

#include <QTest>
#include <cmath>
#include <ctime>
#include <limits>

using namespace korvane;

class TestFoundation : public QObject {
    Q_OBJECT
private slots:
    void parseIso_data();
    void parseIso();
    void parseRefusesMalformed_data();
    void parseRefusesMalformed();
    void isoRoundTrip_data();
    void isoRoundTrip();
    void localComponentsAndEquality();
    void localOffsetsMatchTheSystem_data();
    void localOffsetsMatchTheSystem();
    void localWallClockAcrossTransitions();
    void negativeInstants();
    void formatDouble_data();
    void formatDouble();
    void formatFixed_data();
    void formatFixed();
    void errorTexts();
    void debugCapture();
    void clockCanBeSet();
    void urlLauncherSchemes_data();
    void urlLauncherSchemes();
};

void TestFoundation::parseIso_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("micros"); // UTC instant, or wall clock read as UTC when local
    QTest::addColumn<bool>("utc");
    const qint64 base = 1767607200LL * 1000000; // 2026-01-05T10:00:00Z
    QTest::newRow("zulu") << "2026-01-05T10:00:00Z" << base << true;
    QTest::newRow("blank separator") << "2026-01-05 10:00:00Z" << base << true;
    // The offset is subtracted: 12:00 minus two hours gives 10:00 UTC, which is the same base
    // instant.
    QTest::newRow("positive offset") << "2026-01-05T12:00:00+02:00" << base << true;
    // A negative offset is added back: 05:30 plus 4:30 gives 10:00 UTC, and the offset may leave
    // out its colon.
    QTest::newRow("negative offset no colon") << "2026-01-05T05:30:00-0430" << base << true;
    QTest::newRow("offset hours only") << "2026-01-05T11:00:00+01" << base << true;
    QTest::newRow("millis") << "2026-01-05T10:00:00.123Z" << base + 123000 << true;
    QTest::newRow("micros") << "2026-01-05T10:00:00.123456Z" << base + 123456 << true;
    // The seventh digit is dropped, not rounded, so 0.1234569 s stays at 123456 microseconds.
    QTest::newRow("beyond micros truncated") << "2026-01-05T10:00:00.1234569Z" << base + 123456 << true;
    // Fraction digits are read as a decimal fraction of a second, so a single 5 scales to 500000
    // microseconds.
    QTest::newRow("one fraction digit") << "2026-01-05T10:00:00.5Z" << base + 500000 << true;
    QTest::newRow("compact") << "20260105T100000Z" << base << true;
    // A date alone is local midnight: the expected value is midnight read as UTC, 10 hours before
    // base, and the local branch of parseIso then subtracts the Warsaw hour.
    QTest::newRow("date only local") << "2026-01-05" << base - 10LL * 3600 * 1000000 << false;
    QTest::newRow("no zone is local") << "2026-01-05T10:00:00" << base << false;
    QTest::newRow("minutes only") << "2026-01-05T10:00Z" << base << true;
    QTest::newRow("leap day") << "2024-02-29T00:00:00Z" << 1709164800LL * 1000000 << true;
    QTest::newRow("six-digit year") << "+100000-01-01T00:00:00Z" << 3093527980800LL * 1000000 << true;
    // The form servers write, read without the pattern: the same values as with it.
    QTest::newRow("comma fraction") << "2026-01-05T10:00:00,25Z" << base + 250000 << true;
    QTest::newRow("blank separator, fraction, local") << "2026-01-05 10:00:00.250" << base + 250000 << false;
    // Local text also truncates past six digits: 0.0000019 s keeps only 1 microsecond.
    QTest::newRow("seven fraction digits, local") << "2026-01-05T10:00:00.0000019" << base + 1 << false;
}

void TestFoundation::parseIso()
{
    QFETCH(QString, text);
    QFETCH(qint64, micros);
    QFETCH(bool, utc);
    // parse throws FormatException on text it refuses, so every row here must be accepted.
    const DateTime d = DateTime::parse(text);
    QCOMPARE(d.isUtc(), utc);
    if (utc) {
        QCOMPARE(d.microsecondsSinceEpoch(), micros);
    } else {
        // Local: the wall clock fields match the text (TZ is Europe/Warsaw, +01:00 in January).
        QCOMPARE(d.microsecondsSinceEpoch(), micros - 3600LL * 1000000);
        // Reading the same micros as UTC reproduces the text's wall-clock fields, and the local
        // result must show the same hour and day.
        const DateTime asUtc = DateTime::fromMicrosecondsSinceEpoch(micros, true);
        QCOMPARE(d.hour(), asUtc.hour());
        QCOMPARE(d.day(), asUtc.day());
    }
}

void TestFoundation::parseRefusesMalformed_data()
{
    QTest::addColumn<QString>("text");
    for (const char* t :
         {"", "2026", "2026-1-5", "2026-01-05T", "2026-13-01", "2026-01-32", "2026-01-05T25:00:00",
          "2026-01-05T10:60:00", "2026-01-05T10:00:00+2", "2026-01-05T10:00:00Zjunk", "hello", "2026-01-05T10:00:00.Z",
          "2026/01/05", "+999999-12-31T23:59:59Z", "-300000-01-01",
          // lower-case designators, a blank before the zone, hour-only times, 24:00
          "2026-01-05t10:00:00Z", "2026-01-05T10:00:00z", "2026-01-05T10:00:00 Z", "2026-01-05T10:00:00 +02:00",
          "2026-01-05T10", "2026-01-05T10Z", "2026-01-05 10+01:00", "2026-01-05T24:00:00", "2026-01-05T24:00",
          // days the month does not have
          "2026-02-30", "2026-02-29T00:00:00Z", "1900-02-29", "2026-04-31T10:00:00Z",
          // near the form servers write
          "2026-01-05T10:00:00.", "2026-01-05T10:00:0a", "2026-01-05T10:00:00ZZ", "2026-01-05T10:00:60",
          "2026-01-05T10:00:00.5 ", "2026-01-05X10:00:00", "2026-00-05T10:00:00", "2026-01-00T10:00:00"})
        QTest::newRow(t) << QString::fromLatin1(t);
}

void TestFoundation::parseRefusesMalformed()
{
    QFETCH(QString, text);
    // tryParse and parse must agree on each text: an empty optional from one and a FormatException
    // quoting the input from the other.
    QVERIFY(!DateTime::tryParse(text).has_value());
    try {
        DateTime::parse(text);
        // Reached only if parse returned instead of throwing.
        QFAIL("parse accepted a malformed text");
    } catch (const FormatException& e) {
        QVERIFY(e.toString().startsWith("FormatException: "));
        QVERIFY(e.message().contains(text));
    }
}

void TestFoundation::isoRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("iso");
    QTest::addColumn<QString>("display");
    // The ISO form always carries a fraction, three digits here, and display text differs only by
    // a blank in place of the T.
    QTest::newRow("whole") << "2026-01-05T10:00:00Z"
                           << "2026-01-05T10:00:00.000Z"
                           << "2026-01-05 10:00:00.000Z";
    // Six fraction digits are written when the microsecond part is nonzero, even if the
    // milliseconds are zero.
    QTest::newRow("micros") << "2026-01-05T10:00:00.000007Z"
                            << "2026-01-05T10:00:00.000007Z"
                            << "2026-01-05 10:00:00.000007Z";
    // Local values are written without a zone suffix.
    QTest::newRow("local") << "2026-07-01T23:59:59.999"
                           << "2026-07-01T23:59:59.999"
                           << "2026-07-01 23:59:59.999";
    // Text with an offset becomes a UTC value: 10:00+01:00 is written as 09:00Z.
    QTest::newRow("offset becomes utc") << "2026-01-05T10:00:00+01:00"
                                        << "2026-01-05T09:00:00.000Z"
                                        << "2026-01-05 09:00:00.000Z";
}

void TestFoundation::isoRoundTrip()
{
    QFETCH(QString, text);
    QFETCH(QString, iso);
    QFETCH(QString, display);
    const DateTime d = DateTime::parse(text);
    QCOMPARE(d.toIso8601String(), iso);
    QCOMPARE(d.toString(), display);
    QCOMPARE(DateTime::parse(d.toIso8601String()), d);
}

void TestFoundation::localComponentsAndEquality()
{
    // Arguments run year, month, day, hour, minute, second, millisecond and microsecond, as the
    // component checks below confirm.
    const DateTime local = DateTime::local(2026, 7, 1, 12, 30, 15, 250, 5);
    QCOMPARE(local.year(), 2026);
    QCOMPARE(local.month(), 7);
    QCOMPARE(local.hour(), 12);
    QCOMPARE(local.minute(), 30);
    QCOMPARE(local.second(), 15);
    QCOMPARE(local.millisecond(), 250);
    QCOMPARE(local.microsecond(), 5);
    QCOMPARE(local.toUtc().hour(), 10); // CEST is +02:00
    QVERIFY(local != local.toUtc());    // same instant, different flag
    QVERIFY(local.isAtSameMomentAs(local.toUtc()));
    QCOMPARE(DateTime::utc(2026, 1, 5).weekday(), 1); // a Monday
    // Month 13 rolls over into January of the next year instead of being refused.
    QCOMPARE(DateTime::utc(2026, 13, 1), DateTime::utc(2027, 1, 1));
}

// The zone under test for one test function; the test program runs in Europe/Warsaw.
class ZoneScope {
public:
    // The previous TZ is saved before the change so that the destructor can put it back when the
    // test function ends.
    explicit ZoneScope(const QByteArray& zone) : m_saved(qgetenv("TZ")) { setZone(zone); }
    ~ZoneScope() { setZone(m_saved); }

private:
    static void setZone(const QByteArray& zone)
    {
        qputenv("TZ", zone);
        tzset(); // for std::localtime
    }
    QByteArray m_saved;
};

void TestFoundation::localOffsetsMatchTheSystem_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<qint64>("transition"); // a UTC second at which the zone's offset changes
    QTest::newRow("Warsaw spring") << QByteArray("Europe/Warsaw") << qint64(1774746000); // 2026-03-29T01:00Z
    QTest::newRow("Warsaw autumn") << QByteArray("Europe/Warsaw") << qint64(1792890000); // 2026-10-25T01:00Z
    QTest::newRow("Warsaw 1915") << QByteArray("Europe/Warsaw")
                                 << qint64(-1717032240); // 1915-08-04T22:36Z, Warsaw mean time ends
    QTest::newRow("New York spring") << QByteArray("America/New_York") << qint64(1772953200); // 2026-03-08T07:00Z
    QTest::newRow("New York 2200") << QByteArray("America/New_York")
                                   << qint64(7284492000); // 2200-11-02T06:00Z, from the zone's rule
    QTest::newRow("Lord Howe half hour") << QByteArray("Australia/Lord_Howe")
                                         << qint64(1775314800); // 2026-04-04T15:00Z
    // Kolkata has no offset change, so the Warsaw instant only serves as a probe where fields must
    // match on every step.
    QTest::newRow("Kolkata no transitions") << QByteArray("Asia/Kolkata") << qint64(1774746000);
    // A POSIX rule string is used instead of a zone database name, to check that both forms are
    // read.
    QTest::newRow("POSIX rule") << QByteArray("EST5EDT") << qint64(1772953200);
}

// Local fields on both sides of a transition, in both directions, as the C library reads them.
void TestFoundation::localOffsetsMatchTheSystem()
{
    QFETCH(QByteArray, zone);
    QFETCH(qint64, transition);
    const ZoneScope scope(zone);
    // The steps walk outward from the transition and then back again, so each conversion is
    // checked from both sides and in both directions.
    for (const qint64 step : {-86400LL, -3600LL, -1LL, 0LL, 1LL, 3600LL, 86400LL, 1LL, 0LL, -1LL, -86400LL}) {
        const qint64 seconds = transition + step;
        const std::time_t t = std::time_t(seconds);
        // localtime returns shared static storage, so the fields are copied before the next call
        // can overwrite them.
        const std::tm expected = *std::localtime(&t);
        const DateTime d = DateTime::fromSecondsSinceEpoch(seconds);
        const QString at = QString::fromLatin1(zone) + QStringLiteral(" at %1").arg(seconds);
        QVERIFY2(d.year() == expected.tm_year + 1900 && d.month() == expected.tm_mon + 1 &&
                     d.day() == expected.tm_mday && d.hour() == expected.tm_hour && d.minute() == expected.tm_min &&
                     d.second() == expected.tm_sec,
                 qPrintable(at + QStringLiteral(": ") + d.toString()));
        QCOMPARE(d.weekday(), expected.tm_wday == 0 ? 7 : expected.tm_wday);
        // The wall-clock time read back gives the same instant (outside the repeated hour).
        const DateTime back = DateTime::local(d.year(), d.month(), d.day(), d.hour(), d.minute(), d.second());
        // In a repeated hour, local may pick the other occurrence; then only a second read-back of
        // that result must give the same value.
        if (back != d)
            QCOMPARE(DateTime::local(back.year(), back.month(), back.day(), back.hour(), back.minute(), back.second()),
                     back);
    }
}

// A time that does not exist (the hour skipped in spring) and one that exists twice (autumn).
void TestFoundation::localWallClockAcrossTransitions()
{
    // 02:30 does not exist in the skipped hour; it is taken at the old +01:00, giving 01:30 UTC,
    // which shows as 03:30 at the new +02:00.
    QCOMPARE(DateTime::local(2026, 3, 29, 2, 30).toUtc(), DateTime::utc(2026, 3, 29, 1, 30));
    QCOMPARE(DateTime::local(2026, 3, 29, 2, 30).hour(), 3);
    // In the repeated hour, 02:30 resolves to the later occurrence at +01:00, 01:30 UTC, not to
    // 00:30 UTC.
    QCOMPARE(DateTime::local(2026, 10, 25, 2, 30).toUtc(), DateTime::utc(2026, 10, 25, 1, 30));
    // Before the repeated hour +02:00 still applies, so the time falls back across midnight to the
    // previous day.
    QCOMPARE(DateTime::parse("2026-10-25T01:59:59").toUtc(), DateTime::utc(2026, 10, 24, 23, 59, 59));
    // After it +01:00 applies: 03:00 local is 02:00 UTC.
    QCOMPARE(DateTime::parse("2026-10-25T03:00:00").toUtc(), DateTime::utc(2026, 10, 25, 2));
}

void TestFoundation::negativeInstants()
{
    const DateTime d = DateTime::fromMicrosecondsSinceEpoch(-1, true);
    // Fields floor toward the past: one microsecond before the epoch is the last microsecond of
    // the previous second.
    QCOMPARE(d.toIso8601String(), QString("1969-12-31T23:59:59.999999Z"));
    QCOMPARE(d.millisecondsSinceEpoch(), 0); // truncated toward zero
    // -1500 ms floors to second -2 plus a .500 fraction.
    QCOMPARE(DateTime::fromMillisecondsSinceEpoch(-1500, true).toIso8601String(), QString("1969-12-31T23:59:58.500Z"));
    QCOMPARE(DateTime::parse("1969-12-31T23:59:59.5Z").microsecondsSinceEpoch(), -500000);
}

void TestFoundation::formatDouble_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // Whole values keep a trailing ".0" so they still read as doubles.
    QTest::newRow("whole") << 45.0 << "45.0";
    QTest::newRow("half") << 12.5 << "12.5";
    QTest::newRow("zero") << 0.0 << "0.0";
    QTest::newRow("negative zero") << -0.0 << "-0.0";
    QTest::newRow("negative") << -3.25 << "-3.25";
    QTest::newRow("shortest") << 0.1 << "0.1";
    // Digits are the shortest that read back as the same double, which takes 17 significant digits
    // for this sum.
    QTest::newRow("sum") << 0.1 + 0.2 << "0.30000000000000004";
    // Plain notation holds up to and including 1e20; from 1e21 on the exponent form is used.
    QTest::newRow("large whole") << 1e20 << "100000000000000000000.0";
    QTest::newRow("1e21") << 1e21 << "1e+21";
    QTest::newRow("1.5e21") << 1.5e21 << "1.5e+21";
    QTest::newRow("small fixed") << 0.000001 << "0.000001";
    // Fixed notation reaches down to 1e-6; below that the exponent form is used, without
    // zero-padding the exponent.
    QTest::newRow("tiny") << 1e-7 << "1e-7";
    QTest::newRow("tiny mantissa") << 1.25e-7 << "1.25e-7";
    QTest::newRow("max") << std::numeric_limits<double>::max() << "1.7976931348623157e+308";
    QTest::newRow("nan") << std::nan("") << "NaN";
    QTest::newRow("inf") << std::numeric_limits<double>::infinity() << "Infinity";
    QTest::newRow("-inf") << -std::numeric_limits<double>::infinity() << "-Infinity";
}

void TestFoundation::formatDouble()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(korvane::formatDouble(value), text);
}

void TestFoundation::formatFixed_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    QTest::newRow("one decimal") << 75.26 << 1 << "75.3";
    // Ties round away from zero, so 2.5 gives 3 and -2.5 gives -3.
    QTest::newRow("tie up") << 2.5 << 0 << "3";
    // 1.005 is stored just below the tie in binary, so it rounds down to 1.00.
    QTest::newRow("binary below tie") << 1.005 << 2 << "1.00";
    QTest::newRow("carry") << 9.999 << 2 << "10.00";
    QTest::newRow("negative tie") << -2.5 << 0 << "-3";
    QTest::newRow("zero decimals") << 1536.0 / 1024 << 1 << "1.5";
    QTest::newRow("pad") << 3.0 << 2 << "3.00";
    // Values at 1e21 and above fall back to exponent form and ignore decimals.
    QTest::newRow("huge") << 1e21 << 2 << "1e+21";
}

void TestFoundation::formatFixed()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(korvane::formatFixed(value, decimals), text);
}

void TestFoundation::errorTexts()
{
    QCOMPARE(Exception("boom").toString(), QString("Exception: boom"));
    QCOMPARE(ArgumentError("bad").toString(), QString("Invalid argument(s): bad"));
    QCOMPARE(errorText(std::make_exception_ptr(Exception("x"))), QString("Exception: x"));
    // Exceptions outside this hierarchy give only their own text, with no type prefix.
    QCOMPARE(errorText(std::make_exception_ptr(std::runtime_error("raw"))), QString("raw"));
}

void TestFoundation::debugCapture()
{
    // Captures nest: while inner exists, lines go only to it, so outer later holds "two" alone.
    DebugConsoleCapture outer;
    {
        DebugConsoleCapture inner;
        debugPrint("[Korvane DB] one");
        QCOMPARE(inner.lines(), QStringList{"[Korvane DB] one"});
    }
    debugPrint("two");
    QCOMPARE(outer.lines(), QStringList{"two"});
    // withPrefix keeps the lines that start with the given text.
    QCOMPARE(outer.withPrefix("t"), QStringList{"two"});
}

void TestFoundation::clockCanBeSet()
{
    const DateTime fixed = DateTime::utc(2026, 1, 5, 10);
    Clock::setSource([fixed] { return fixed; });
    QCOMPARE(DateTime::now(), fixed);
    Clock::setSource({});
    QVERIFY(DateTime::now().year() >= 2026);
    // now() without a source gives local time, not UTC.
    QVERIFY(!DateTime::now().isUtc());
}

void TestFoundation::urlLauncherSchemes_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("opens");
    // Only http and https links with a host and no user information are opened.
    QTest::newRow("https") << "https://example.org/korvane-admin.zip" << true;
    QTest::newRow("http") << "http://127.0.0.1:1/x" << true;
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("custom") << "korvaneadmin://login-callback" << false;
    QTest::newRow("no host") << "https:///nohost" << false;
    // user information makes a link show one host and open another
    QTest::newRow("user name") << "https://127.0.0.1@host/x" << false;
    QTest::newRow("user and password") << "https://a:b@127.0.0.1/x" << false;
    QTest::newRow("empty user information") << "https://@127.0.0.1/x" << false;
}

void TestFoundation::urlLauncherSchemes()
{
    QFETCH(QString, url);
    QFETCH(bool, opens);
    QList<QUrl> opened;
    // The opener is replaced by a recorder so that no browser starts; returning true reports the
    // link as opened.
    UrlLauncher::setOpener([&](const QUrl& u) {
        opened << u;
        return true;
    });
    QCOMPARE(UrlLauncher::canLaunch(QUrl(url)), opens);
    QCOMPARE(UrlLauncher::launch(QUrl(url)), opens);
    QCOMPARE(opened.size(), opens ? 1 : 0);
    // Resetting to empty restores the default opener for later tests.
    UrlLauncher::setOpener({});
}

// Builds a main with a QCoreApplication and no GUI, then runs every slot.
QTEST_GUILESS_MAIN(TestFoundation)
#include "foundation_test.moc"
