// The metric-history answer read in steps: the same history, or the same failure with the same
// text, as reading the whole text at once, for the server's form and for every other form.
#include "admin/services/brain_api_service_internal.h"
#include "admin/services/metrics_history_reader.h"
#include "core/foundation/errors.h"

#include <QTest>
#include <cmath>

using namespace korvane;

namespace {

// One series as the server writes it: a point a minute from 2026-06-07T12:00 local time.
QByteArray series(const char* name, int points, const char* label = nullptr, double base = 20)
{
    QByteArray out = QByteArray("\"") + name + "\":[";
    for (int i = 0; i < points; ++i) {
        const DateTime at = DateTime::local(2026, 6, 7, 12).addSeconds(i * 60);
        out += i ? ",{" : "{";
        out += "\"timestamp\":\"" + at.toIso8601String().toUtf8() + "\",\"value\":";
        out += QByteArray::number(std::round((base + 10 * std::sin(i / 50.0)) * 10) / 10);
        out += label ? QByteArray(",\"label\":\"") + label + "\"" : QByteArray(",\"label\":null");
        out += '}';
    }
    return out + ']';
}

QByteArray answer(int points)
{
    return "{" + series("cpuUsage", points) + "," + series("memoryUsage", points, nullptr, 40) + "," +
           series("gpuUsage", points, nullptr, 15) + "," + series("temperatures", points, "CPU", 52) + "," +
           series("networkRx", points, nullptr, 3) + "," + series("networkTx", points, nullptr, 1) + "}";
}

// The whole text read at once: the history's text form, or the failure's.
QString wholeRead(const QByteArray& text)
{
    try {
        return MetricsHistory::fromJson(brain_api::parseObject(text)).toString();
    } catch (const std::exception& e) {
        return QStringLiteral("failed: ") + errorText(e);
    }
}

struct Stepped {
    QString outcome;
    int steps = 0;
    MetricsHistory history;
};

Stepped steppedRead(const QByteArray& text)
{
    Stepped s;
    try {
        MetricsHistoryReader reader(text);
        bool done = false;
        while (!done) {
            ++s.steps;
            done = reader.step();
        }
        s.history = reader.take();
        s.outcome = s.history.toString();
    } catch (const std::exception& e) {
        s.outcome = QStringLiteral("failed: ") + errorText(e);
    }
    return s;
}

} // namespace

class MetricsHistoryReaderTest : public QObject {
    Q_OBJECT

private slots:
    // A week: six series of 10,081 points, read a bounded run at a time, every point in order.
    void aWeekIsReadInStepsPointForPoint()
    {
        // A week of one-minute points plus one: 7 × 1440 + 1 = 10,081, so the last point falls
        // exactly seven days after the first.
        const int points = 7 * 1440 + 1;
        const QByteArray text = answer(points);
        // The stepped read and the whole read of the same text must give equal histories, compared
        // as values and not as text.
        const Stepped s = steppedRead(text);
        const MetricsHistory whole = MetricsHistory::fromJson(brain_api::parseObject(text));
        QVERIFY(s.history == whole);
        // 6 × 10,081 = 60,486 points in all; if a step reads at most kPointsPerStep points, at
        // least 60,486 / kPointsPerStep steps are needed, so fewer steps means a step read more
        // than its bound.
        const qsizetype all = 6 * qsizetype(points);
        QVERIFY2(s.steps >= all / MetricsHistoryReader::kPointsPerStep,
                 qPrintable(QStringLiteral("%1 steps").arg(s.steps)));
        // Every one of the six series keeps all its points; none is dropped or merged across a
        // step boundary.
        for (const QList<MetricsDataPoint>* list :
             {&s.history.cpuUsage(), &s.history.memoryUsage(), &s.history.gpuUsage(), &s.history.temperatures(),
              &s.history.networkRx(), &s.history.networkTx()})
            QCOMPARE(list->size(), points);
        const QList<MetricsDataPoint>& temperatures = s.history.temperatures();
        QVERIFY(temperatures.first().timestamp() == DateTime::local(2026, 6, 7, 12));
        // 10,080 minutes after the first point is exactly seven days later, which the local-time
        // DateTime must give for the last point.
        QVERIFY(temperatures.last().timestamp() == DateTime::local(2026, 6, 14, 12));
        for (qsizetype i = 1; i < temperatures.size(); ++i)
            QCOMPARE(temperatures[i].timestamp().differenceMicros(temperatures[i - 1].timestamp()), 60000000);
        // The label given only to the temperature series survives the stepped read.
        QCOMPARE(temperatures.first().label(), std::optional<QString>(QStringLiteral("CPU")));
    }

    // Every other form reads as the whole text does: the same history or the same failure text.
    // The forms the server may well write are still read in steps (a long series after them takes
    // several); the others are read whole once they are met.
    void otherFormsReadAsTheWholeText_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("inSteps");
        // Three points: short enough that the series is read within one step.
        const QByteArray cpu = series("cpuUsage", 3);
        // A 5,000-point series, so a stepped read of this text needs more than 5000 /
        // kPointsPerStep steps; the leading comma lets it follow any member directly.
        const QByteArray longTail = "," + series("memoryUsage", 5000);
        // networkRx with zero points is written as an empty array.
        const QByteArray rest = "," + series("gpuUsage", 1) + "," + series("temperatures", 2, "CPU") + "," +
                                series("networkRx", 0) + "," + series("networkTx", 3);
        const QByteArray server = "{" + cpu + longTail + rest + "}";
        QTest::newRow("the server's form") << server << true;
        QByteArray spaced = server;
        // Puts white space around every comma, colon and bracket; timestamps hold colons but never
        // the quote-colon pair, so their text is left alone.
        spaced.replace(",", " ,\n\t").replace("\":", "\" : ").replace("[", "[ \r\n").replace("]", "\n ]");
        QTest::newRow("white space everywhere") << " \n" + spaced + "\n " << true;
        QTest::newRow("another order") << "{" + series("networkTx", 1) + "," + series("cpuUsage", 2) + longTail + "," +
                                              series("gpuUsage", 1) + "," + series("temperatures", 1) + "," +
                                              series("networkRx", 1) + "}"
                                       << true;
        // Members the reader does not use hold nested arrays, escaped quotes and strings with
        // brackets and braces, which skipping must pass over without losing count of the nesting.
        QTest::newRow("members the record does not read")
            << "{\"interval\":60,\"note\":{\"a\":[1,\"]\\\",[\"],\"b\":null}," + cpu +
                   ",\"tags\":[\"x\",\"y\"],\"s\":\"}{\"" + longTail + rest + "}"
            << true;
        QTest::newRow("a repeated key inside a point")
            << "{\"cpuUsage\":[{\"timestamp\":\"2026-01-05T10:00:00Z\",\"value\":1,\"value\":2}]" + longTail + rest +
                   "}"
            << true;
        QTest::newRow("labels with brackets, commas and quotes")
            << "{\"cpuUsage\":[{\"timestamp\":\"2026-01-05T10:00:00Z\",\"value\":1e2,\"label\":\"],[{\\\"x\\\",\"}]" +
                   longTail + rest + "}"
            << true;
        // Counting the outer object, the series array and the point, 253 brackets make 256 levels;
        // the "too deep" rows below add one level more.
        QTest::newRow("nested as deep as allowed in a point")
            << "{\"cpuUsage\":[{\"timestamp\":\"2026-01-05T10:00:00Z\",\"value\":1,\"x\":" + QByteArray(253, '[') +
                   QByteArray(253, ']') + "}]" + longTail + rest + "}"
            << true;

        // From here on no step count is checked: these forms need only give the same outcome as
        // the whole read.
        QTest::newRow("a repeated series: the later one counts")
            << "{" + cpu + "," + series("cpuUsage", 1) + longTail + rest + "}" << false;
        QTest::newRow("an escaped key") << "{\"cpu\\u0055sage\":[]" + longTail + rest + "}" << false;
        QTest::newRow("a byte-order mark") << "\xEF\xBB\xBF" + server << false;
        QTest::newRow("an empty object") << QByteArray("{}") << false;
        QTest::newRow("a missing series") << "{" + cpu + "}" << false;
        QTest::newRow("a series that is null") << "{\"cpuUsage\":null" + longTail + rest + "}" << false;
        QTest::newRow("a series that is an object") << "{\"cpuUsage\":{}" + longTail + rest + "}" << false;
        QTest::newRow("a null point") << "{\"cpuUsage\":[null]" + longTail + rest + "}" << false;
        QTest::newRow("a number for a point") << "{\"cpuUsage\":[1,2]" + longTail + rest + "}" << false;
        QByteArray badValue = series("memoryUsage", 5000);
        // Searching from 4000 × 80 bytes lands deep in the series; the 9 replaced bytes are the
        // key, its colon and the value's first digit, so that digit becomes a quote.
        badValue.replace(badValue.indexOf("\"value\":", 4000 * 80), 9, "\"value\":\"");
        QTest::newRow("a point deep in a series with a bad value") << "{" + cpu + "," + badValue + rest + "}" << false;
        QByteArray badToken = series("memoryUsage", 5000);
        // The first null label past 3000 × 80 bytes loses a letter, making an unknown token far
        // into the series.
        badToken.replace(badToken.indexOf("null", 3000 * 80), 4, "nul");
        QTest::newRow("a bad token deep in a series") << "{" + cpu + "," + badToken + rest + "}" << false;
        QTest::newRow("a bad timestamp") << "{\"cpuUsage\":[{\"timestamp\":\"soon\",\"value\":1}]" + longTail + rest +
                                                "}"
                                         << false;
        // chopped(1) drops the series' closing bracket, so ",]" leaves a comma before the end.
        QTest::newRow("a trailing comma in a series") << "{" + cpu.chopped(1) + ",]" + longTail + rest + "}" << false;
        // "cpuUsage":[ is 12 characters, so mid(12) keeps the points and puts them after a stray
        // comma.
        QTest::newRow("a leading comma in a series")
            << "{\"cpuUsage\":[," + cpu.mid(12) + longTail + rest + "}" << false;
        // longTail already starts with a comma, so this row has two in a row.
        QTest::newRow("two commas between members") << "{" + cpu + "," + longTail + rest + "}" << false;
        // mid(1) drops longTail's comma, joining two members with none.
        QTest::newRow("no comma between members") << "{" + cpu + longTail.mid(1) + rest + "}" << false;
        QTest::newRow("cut off in a series") << server.left(server.size() / 3) << false;
        QTest::newRow("cut off after the object's end") << server + "x" << false;
        QTest::newRow("two objects") << server + server << false;
        QTest::newRow("an array") << QByteArray("[]") << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("nested too deep in a point")
            << "{\"cpuUsage\":[{\"timestamp\":\"2026-01-05T10:00:00Z\",\"value\":1,\"x\":" + QByteArray(254, '[') +
                   QByteArray(254, ']') + "}]" + longTail + rest + "}"
            << false;
        // The outer object plus 256 brackets make 257 levels in a member outside every series.
        QTest::newRow("nested too deep in another member")
            << "{\"x\":" + QByteArray(256, '[') + QByteArray(256, ']') + "," + cpu + longTail + rest + "}" << false;
        QTest::newRow("a label that is not UTF-8")
            << "{\"cpuUsage\":[{\"timestamp\":\"2026-01-05T10:00:00Z\",\"value\":1,\"label\":\"\xC3\x28\"}]" +
                   longTail + rest + "}"
            << false;
        QTest::newRow("a key that is not UTF-8") << "{\"\xFF\":1," + cpu + longTail + rest + "}" << false;
        QTest::newRow("a control character in a key") << "{\"a\tb\":1," + cpu + longTail + rest + "}" << false;
    }
    void otherFormsReadAsTheWholeText()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, inSteps);
        const Stepped s = steppedRead(text);
        // Outcomes are compared as text, so a failure must carry the same message in both reads,
        // not just fail.
        QCOMPARE(s.outcome, wholeRead(text));
        if (inSteps)
            QVERIFY2(s.steps > 5000 / MetricsHistoryReader::kPointsPerStep,
                     qPrintable(QStringLiteral("%1 steps").arg(s.steps)));
    }
};

QTEST_MAIN(MetricsHistoryReaderTest)
#include "metrics_history_reader_test.moc"
