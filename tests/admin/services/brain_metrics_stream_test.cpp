// The metrics WebSocket of BrainApiService against the Brain PC simulator over a real socket.
#include "tests/fixtures/brain_pc_simulator/brain_api_test_access.h"
#include "tests/fixtures/brain_pc_simulator/brain_pc_simulator.h"
#include "core/platform/debug_console.h"
#include "admin/services/brain_api_service.h"
#include "tests/support/test_env.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTest>
#include <functional>
#include <memory>

using namespace korvane;
using korvane::sim::BrainPcSimulator;
using korvane::test::waitUntil;
using namespace std::chrono_literals;

namespace {

const QString kHost = QStringLiteral("127.0.0.1");

// A service wired to a simulator, recording what both streams deliver.
struct Harness {
    // Starts the simulator on a port it picks itself and points a service at that port, so tests
    // can run side by side. The lambdas capture this, so a Harness must stay where it was built.
    // The optional tune hook edits the config before the service exists, which is how tests
    // shorten the silence time-out or the message cap.
    explicit Harness(std::chrono::milliseconds reconnectDelay = 5000ms,
                     const std::function<void(BrainApiService::Config&)>& tune = {})
    {
        // Interval 0 stops periodic frames, so a frame reaches the service only when a test pushes
        // one; framesKeepTheLinkAlive sets an interval and later restores 0.
        sim.setFrameInterval(0);
        port = sim.start();
        BrainApiService::Config config{kHost, port, reconnectDelay};
        if (tune)
            tune(config);
        service = std::make_unique<BrainApiService>(config);
        QObject::connect(service.get(), &BrainApiService::metricsReceived,
                         [this](const HardwareMetrics& m) { metrics << m; });
        QObject::connect(service.get(), &BrainApiService::connectionStateChanged,
                         [this](BrainConnectionState s) { states << s; });
        QObject::connect(service.get(), &BrainApiService::streamsClosed, [this] { ++closed; });
    }
    // Waits for both sides to agree: the simulator holds exactly one client and the service
    // reports connected. A service that only reached connecting makes this false.
    bool open()
    {
        service->connect();
        return waitUntil(
            [this] { return sim.clientCount() == 1 && service->connectionState() == BrainConnectionState::connected; });
    }
    // Pushes text and waits until the service has handled it.
    bool push(const QString& text, DebugConsoleCapture& log)
    {
        // Counts the "Received message" lines logged so far. The wait then needs one more, so
        // earlier frames in the same capture cannot satisfy it. The caller must create the capture
        // before pushing, or the new line is missed.
        const auto before = log.withPrefix(QStringLiteral("[BrainAPI] Received message: ")).size();
        sim.pushText(text);
        return waitUntil(
            [&] { return log.withPrefix(QStringLiteral("[BrainAPI] Received message: ")).size() > before; });
    }

    // The recorders outlive the service, which reports its last state when it goes.
    QList<HardwareMetrics> metrics;
    QList<BrainConnectionState> states;
    int closed = 0;
    // Declared before service, so the service is destroyed first and its channel closes while the
    // simulator is still running.
    BrainPcSimulator sim;
    quint16 port = 0;
    std::unique_ptr<BrainApiService> service;
};

// A port on loopback with nobody listening.
quint16 deadPort()
{
    // Listening on port 0 lets the system choose a free loopback port. Closing the probe leaves
    // that port with nobody listening, so a connect there is refused straight away.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// Turns a state list into short names, e.g. "BrainConnectionState.connecting" becomes
// "connecting". A whole cycle can then be compared as one string, such as "connecting error
// connecting error".
QString cycleText(const QList<BrainConnectionState>& states)
{
    QStringList names;
    for (auto s : states)
        names << toString(s).mid(QStringLiteral("BrainConnectionState.").size());
    return names.join(QLatin1Char(' '));
}

} // namespace

// Each slot builds its own service and simulator (or a bare QTcpServer), so no socket or recorded
// state carries over from one test to the next.
class TestBrainMetricsStream : public QObject {
    Q_OBJECT
private slots:
    // Runs once before every test, so the environment already names loopback when productAddresses
    // builds a service from default config and expects 127.0.0.1.
    void initTestCase() { qputenv("KORVANE_BRAIN_PC_HOST", kHost.toUtf8()); }
    void productAddresses();
    void convertsFrames_data();
    void convertsFrames();
    void frameWithOnlyType();
    void timestampsKeepTheirInstant_data();
    void timestampsKeepTheirInstant();
    void simulatorFramesRead();
    void logLines_data();
    void logLines();
    void badFrameKeepsConnection_data();
    void badFrameKeepsConnection();
    void secondConnectKeepsOneChannel();
    void reconnectCycles_data();
    void reconnectCycles();
    void reconnectsAfterServerDrop();
    void unansweredHandshakeIsAnError();
    void silentLinkCountsAsDropped();
    void framesKeepTheLinkAlive();
    void oversizedMessageClosesTheLink();
    void disposeStopsEverything();
};

void TestBrainMetricsStream::productAddresses()
{
    // Built with no config, so it shows the defaults: port 8080, a 5 s reconnect delay, a 15 s
    // silence time-out and a 16 MiB message cap, checked below.
    const BrainApiService service;
    QCOMPARE(service.baseUrl(), QStringLiteral("http://127.0.0.1:8080"));
    QCOMPARE(service.wsUrl(), QStringLiteral("ws://127.0.0.1:8080/ws"));
    QVERIFY(BrainApiService::Config::defaults().reconnectDelay == 5000ms);
    QVERIFY(BrainApiService::Config::defaults().silenceTimeout == 15000ms);
    QCOMPARE(BrainApiService::Config::defaults().maxMessageBytes, 16 * 1024 * 1024);
    QVERIFY(service.connectionState() == BrainConnectionState::disconnected);
    QCOMPARE(toString(BrainConnectionState::connecting), QStringLiteral("BrainConnectionState.connecting"));
}

// Each row sends one frame and compares one part of the resulting record as text, so a single
// conversion rule can be read per row.
void TestBrainMetricsStream::convertsFrames_data()
{
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QString>("part"); // which part of the record to compare
    QTest::addColumn<QString>("expected");

    // 8589934592 bytes / 2^30 = 8.0 GiB and 2147483648 / 2^30 = 2.0. availableGb is 8.0 - 2.0 =
    // 6.0, while the percent is copied from the frame.
    QTest::newRow("ram in bytes to GiB")
        << R"({"type":"HardwareMetrics","ram":{"total":8589934592,"used":2147483648,"percent":25}})"
        << "memory"
        << "MemoryMetrics(usedGb: 2.0, totalGb: 8.0, usagePercent: 25.0, availableGb: 6.0)";
    // Mbps here means bytes/s / 131072, so 131072 gives 1.0. A null tx reads as 0, and a missing
    // interface and ip fall back to "unknown" and the host.
    QTest::newRow("bytes per second to Mbps, interface and ip defaults")
        << R"({"type":"HardwareMetrics","network":{"rx_bytes_sec":131072,"tx_bytes_sec":null}})"
        << "network"
        << "NetworkMetrics(rxMbps: 1.0, txMbps: 0.0, interfaceName: unknown, ipAddress: 127.0.0.1, rxPackets: 0, "
           "txPackets: 0)";
    QTest::newRow("interface and ip from the frame")
        << R"({"type":"HardwareMetrics","network":{"interface":"enp5s0","ip":"::1","tx_bytes_sec":262144}})"
        << "network"
        << "NetworkMetrics(rxMbps: 0.0, txMbps: 2.0, interfaceName: enp5s0, ipAddress: ::1, rxPackets: 0, "
           "txPackets: 0)";
    // A zero vram total yields 0 percent instead of a division by zero. The 1073741824-byte used
    // value still reads as 1.0 GiB.
    QTest::newRow("vram total 0 gives 0 percent")
        << R"({"type":"HardwareMetrics","gpu":{"usage":50,"temp":40,"vram_total":0,"vram_used":1073741824,"power_watts":120.5}})"
        << "gpu"
        << "GpuMetrics(usagePercent: 50.0, temperature: 40.0, vramUsedGb: 1.0, vramTotalGb: 0.0, vramUsagePercent: "
           "0.0, model: NVIDIA Titan V, powerWatts: 120.5)";
    // 4294967296 bytes = 4.0 GiB total and 1073741824 = 1.0 GiB used, so the share is 1/4 = 25.0
    // percent, computed rather than read from the frame.
    QTest::newRow("vram share")
        << R"({"type":"HardwareMetrics","gpu":{"vram_total":4294967296,"vram_used":1073741824}})"
        << "gpu"
        << "GpuMetrics(usagePercent: 0.0, temperature: 0.0, vramUsedGb: 1.0, vramTotalGb: 4.0, vramUsagePercent: "
           "25.0, model: NVIDIA Titan V, powerWatts: 0.0)";
    // Core ids come from array positions 0 to 3; the null entry becomes 0 usage. coreCount and
    // threadCount come from the array length, and each core gets fixed temperature and frequency
    // values.
    QTest::newRow("four cores, one null")
        << R"({"type":"HardwareMetrics","cpu":{"usage":12.5,"temp":55,"cores":[10,null,30.5,40]}})"
        << "cpu"
        << "CpuMetrics(usagePercent: 12.5, temperature: 55.0, cores: [CoreMetrics(coreId: 0, usagePercent: 10.0, "
           "temperature: 0.0, frequency: 3600.0), CoreMetrics(coreId: 1, usagePercent: 0.0, temperature: 0.0, "
           "frequency: 3600.0), CoreMetrics(coreId: 2, usagePercent: 30.5, temperature: 0.0, frequency: 3600.0), "
           "CoreMetrics(coreId: 3, usagePercent: 40.0, temperature: 0.0, frequency: 3600.0)], model: AMD Ryzen 7 "
           "5700X, coreCount: 4, threadCount: 4)";
    // 536870912000 / 2^30 = 500.0 GiB and 107374182400 / 2^30 = 100.0. The mount point repeats the
    // name. The empty object still produces a disk, named "unknown" with all sizes 0.
    QTest::newRow("disk named sda, one unnamed")
        << R"({"type":"HardwareMetrics","disk":[{"name":"sda","total":536870912000,"used":107374182400,"percent":20,"temp":33},{}]})"
        << "disks"
        << "[DiskMetrics(name: sda, mountPoint: sda, usedGb: 100.0, totalGb: 500.0, usagePercent: 20.0, "
           "temperature: 33.0, fsType: ext4, readMbps: 0.0, writeMbps: 0.0), DiskMetrics(name: unknown, mountPoint: "
           "unknown, usedGb: 0.0, totalGb: 0.0, usagePercent: 0.0, temperature: 0.0, fsType: ext4, readMbps: 0.0, "
           "writeMbps: 0.0)]";
    // The CPU and GPU temperatures come from the cpu and gpu members, not from temps. A null in
    // cpu_cores becomes 0.0 but keeps its place in the list.
    QTest::newRow("temperatures from cpu, gpu and temps")
        << R"({"type":"HardwareMetrics","cpu":{"temp":61},"gpu":{"temp":44},"temps":{"motherboard":35,"cpu_cores":[60,null,62.5]}})"
        << "temperatures"
        << "TemperatureMetrics(cpuTemp: 61.0, gpuTemp: 44.0, motherboardTemp: 35.0, cpuCoreTemps: [60.0, 0.0, 62.5], "
           "diskTemps: {})";
    // Explicit nulls for whole members behave like absent members, giving zeros and an empty core
    // list.
    QTest::newRow("null members count as empty")
        << R"({"type":"HardwareMetrics","cpu":null,"temps":null,"disk":null})"
        << "temperatures"
        << "TemperatureMetrics(cpuTemp: 0.0, gpuTemp: 0.0, motherboardTemp: 0.0, cpuCoreTemps: [], diskTemps: {})";
    // 2^63 / 2^17 = 2^46 = 70368744177664. 2^64 - 1 rounds to 2^64 as a double, and / 2^17 gives
    // 2^47. Neither value wraps to a negative number.
    QTest::newRow("integers from 2^63 widen to their real value")
        << R"({"type":"HardwareMetrics","network":{"rx_bytes_sec":9223372036854775808,"tx_bytes_sec":18446744073709551615}})"
        << "network"
        << "NetworkMetrics(rxMbps: 70368744177664.0, txMbps: 140737488355328.0, interfaceName: unknown, ipAddress: "
           "127.0.0.1, rxPackets: 0, txPackets: 0)";
    // Total ≈ 2^64 / 2^30 = 2^34 GiB and used = 2^63 / 2^30 = 2^33, so available is also 2^33.
    // With no percent member, usagePercent stays 0.0.
    QTest::newRow("ram of 2^64 - 1 bytes")
        << R"({"type":"HardwareMetrics","ram":{"total":18446744073709551615,"used":9223372036854775808}})"
        << "memory"
        << "MemoryMetrics(usedGb: 8589934592.0, totalGb: 17179869184.0, usagePercent: 0.0, availableGb: 8589934592.0)";
    // A Z suffix keeps the time in UTC, and its text form ends in Z.
    QTest::newRow("timestamp kept, UTC") << R"({"type":"HardwareMetrics","timestamp":"2026-01-05T10:00:00Z"})"
                                         << "timestamp"
                                         << "2026-01-05 10:00:00.000Z";
    // Without a zone the time is local, and all six fraction digits survive, so precision is kept
    // past milliseconds.
    QTest::newRow("timestamp kept, local with microseconds")
        << R"({"type":"HardwareMetrics","timestamp":"2026-01-05T10:00:00.123456"})"
        << "timestamp"
        << "2026-01-05 10:00:00.123456";
}

void TestBrainMetricsStream::convertsFrames()
{
    QFETCH(QString, frame);
    QFETCH(QString, part);
    QFETCH(QString, expected);
    // A fresh harness per row means the first entry in metrics is always this row's frame.
    Harness h;
    DebugConsoleCapture log;
    QVERIFY(h.open());
    QVERIFY(h.push(frame, log));
    QCOMPARE(h.metrics.size(), 1);
    const HardwareMetrics& m = h.metrics.first();
    QString got;
    // The part column picks which sub-record is turned into text; any value not named here falls
    // to the disk list.
    if (part == QLatin1String("memory"))
        got = m.memory().toString();
    else if (part == QLatin1String("network"))
        got = m.network().toString();
    else if (part == QLatin1String("gpu"))
        got = m.gpu().toString();
    else if (part == QLatin1String("cpu"))
        got = m.cpu().toString();
    else if (part == QLatin1String("temperatures"))
        got = m.temperatures().toString();
    else if (part == QLatin1String("timestamp"))
        got = m.timestamp().toString();
    else {
        // Disks have no list formatter of their own, so they are joined into "[a, b]" to match the
        // expected column.
        QStringList disks;
        for (const auto& d : m.disks())
            disks << d.toString();
        got = QLatin1Char('[') + disks.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    QCOMPARE(got, expected);
}

void TestBrainMetricsStream::frameWithOnlyType()
{
    Harness h;
    DebugConsoleCapture log;
    QVERIFY(h.open());
    // The before and after marks bracket the push, and the default timestamp must fall between
    // them.
    const DateTime before = DateTime::now();
    QVERIFY(h.push(QStringLiteral(R"({"type":"HardwareMetrics"})"), log));
    const DateTime after = DateTime::now();
    QCOMPARE(h.metrics.size(), 1);
    const HardwareMetrics& m = h.metrics.first();
    // A frame without a timestamp gets a local time, not UTC.
    QVERIFY(!m.timestamp().isUtc());
    // Written to the millisecond and read back.
    QVERIFY(m.timestamp().microsecondsSinceEpoch() >= before.microsecondsSinceEpoch() / 1000 * 1000);
    QVERIFY(!m.timestamp().isAfter(after));
    // With every member missing, the record holds zeros, the fixed CPU and GPU model names,
    // "unknown" for the interface and the host as the ip. The timestamp is copied from m because
    // only its range can be checked.
    const HardwareMetrics expected(
        m.timestamp(), CpuMetrics(0, 0, {}, QStringLiteral("AMD Ryzen 7 5700X"), 0, 0), MemoryMetrics(0, 0, 0, 0),
        GpuMetrics(0, 0, 0, 0, 0, QStringLiteral("NVIDIA Titan V"), 0),
        NetworkMetrics(0, 0, QStringLiteral("unknown"), kHost, 0, 0), {}, TemperatureMetrics(0, 0, 0.0, {}, {}));
    QCOMPARE(m.toString(), expected.toString());
    // Both the text form and operator== are compared, so a field left out of either one still
    // fails the test.
    QVERIFY(m == expected);
}

void TestBrainMetricsStream::timestampsKeepTheirInstant_data()
{
    QTest::addColumn<QString>("text");
    // The rows cover local times, the non-existent spring hour and the repeated autumn hour under
    // TZ below, plus the basic form, a date alone, seven fraction digits, an offset and Z.
    QTest::newRow("local") << "2026-01-05T10:00:00.123456";
    QTest::newRow("in the spring gap") << "2026-03-29T02:30:00";
    QTest::newRow("in the autumn overlap") << "2026-10-25T02:30:00";
    QTest::newRow("basic form") << "20260105T100000";
    QTest::newRow("date only") << "2026-01-05";
    QTest::newRow("seven fraction digits") << "2026-01-05T10:00:00.1234567";
    QTest::newRow("offset") << "2026-01-05T10:00:00-05:30";
    QTest::newRow("Z") << "2026-01-05T10:00:00Z";
}

// The frame's time reaches the record as the instant and zone flag its own text denotes, also
// around daylight-saving changes.
void TestBrainMetricsStream::timestampsKeepTheirInstant()
{
    QFETCH(QString, text);
    // TZ is saved first so the scope guard can restore it exactly. An unset variable is unset
    // again rather than set to an empty value, which would change the zone for later tests.
    const QByteArray savedTz = qgetenv("TZ");
    qputenv("TZ", "Europe/Warsaw");
    const auto restore = qScopeGuard([&] {
        if (savedTz.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", savedTz);
    });
    // Warsaw is UTC+1 in January, so 10:00 local reads as 09:00 UTC. If the zone had not taken
    // effect, the DST rows would prove nothing.
    QCOMPARE(DateTime::local(2026, 1, 5, 10).toUtc().hour(), 9); // the zone is in force
    Json frame = {{"type", "HardwareMetrics"}, {"timestamp", text.toStdString()}};
    // Calls the conversion directly without a socket, so only the timestamp path is tested, on the
    // main thread under the changed TZ.
    const HardwareMetrics m = HardwareMetrics::fromJson(BrainApiServiceTestAccess::convert(frame, kHost));
    // The expectation comes from DateTime::parse on the same text. A converted stamp that drifted
    // by an hour in the gap or overlap would therefore differ.
    const DateTime expected = DateTime::parse(text);
    QCOMPARE(m.timestamp().toString(), expected.toString());
    QVERIFY(m.timestamp() == expected);
}

// The simulator's own frames read cleanly and carry its realistic values.
void TestBrainMetricsStream::simulatorFramesRead()
{
    Harness h;
    DebugConsoleCapture log;
    QVERIFY(h.open());
    // Three frames at once check that back-to-back messages on one link each produce a record.
    for (int i = 0; i < 3; ++i)
        h.sim.pushFrameNow();
    QVERIFY(waitUntil([&] { return h.metrics.size() == 3; }));
    // Any "Failed" line means some simulator frame did not read, even if three records arrived.
    QVERIFY(log.withPrefix(QStringLiteral("[BrainAPI] Failed")).isEmpty());
    const HardwareMetrics& m = h.metrics.last();
    QCOMPARE(m.cpu().coreCount(), 16);
    QCOMPARE(m.memory().totalGb(), 32.0);
    QCOMPARE(m.disks().size(), 2);
    QCOMPARE(m.temperatures().cpuCoreTemps().size(), 8);
    QVERIFY(m.cpu().usagePercent() > 0 && m.cpu().usagePercent() < 100);
}

void TestBrainMetricsStream::logLines_data()
{
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QStringList>("lines");

    // The pad keeps the frame well under 200 characters, so the whole frame appears in the log
    // with "..." appended. Ping is not HardwareMetrics, so it is only reported as ignored.
    const QString fifty = QStringLiteral(R"({"type":"Ping","pad":"%1"})").arg(QString(50 - 25, QLatin1Char('x')));
    QTest::newRow("short frame logged whole; other type ignored")
        << fifty
        << QStringList{QStringLiteral("[BrainAPI] Received message: ") + fifty + QStringLiteral("..."),
                       QStringLiteral("[BrainAPI] Ignoring non-metrics message: Ping")};
    // The 5000-character pad pushes the frame far past 200 characters; only the first 200 are
    // logged, but the frame is still processed into a record.
    const QString longFrame =
        QStringLiteral(R"({"type":"HardwareMetrics","pad":"%1"})").arg(QString(5000, QLatin1Char('y')));
    QTest::newRow("long frame cut at 200 characters")
        << longFrame
        << QStringList{QStringLiteral("[BrainAPI] Received message: ") + longFrame.left(200) + QStringLiteral("..."),
                       QStringLiteral("[BrainAPI] Processing HardwareMetrics message"),
                       QStringLiteral("[BrainAPI] Metrics processed successfully")};
    // 199 characters, then an emoji of two UTF-16 units: the line stops before it, not inside it.
    const QString pairAt199 =
        QStringLiteral(R"({"type":"Ping","pad":"%1%2%3"})")
            .arg(QString(199 - 22, QLatin1Char('p')), QStringLiteral("\U0001F600"), QString(20, QLatin1Char('q')));
    QTest::newRow("cut before a surrogate pair")
        << pairAt199
        << QStringList{QStringLiteral("[BrainAPI] Received message: ") + pairAt199.left(199) + QStringLiteral("..."),
                       QStringLiteral("[BrainAPI] Ignoring non-metrics message: Ping")};
    // With 176 'p's the pair sits at indices 198 and 199, inside the first 200 units, so left(200)
    // keeps it whole.
    const QString pairAt198 =
        QStringLiteral(R"({"type":"Ping","pad":"%1%2%3"})")
            .arg(QString(198 - 22, QLatin1Char('p')), QStringLiteral("\U0001F600"), QString(20, QLatin1Char('q')));
    QTest::newRow("a surrogate pair that fits is kept whole")
        << pairAt198
        << QStringList{QStringLiteral("[BrainAPI] Received message: ") + pairAt198.left(200) + QStringLiteral("..."),
                       QStringLiteral("[BrainAPI] Ignoring non-metrics message: Ping")};
    // A missing type is reported as null, and a numeric one by its JSON text, so both reach the
    // ignore line.
    QTest::newRow("no type") << R"({"cpu":{}})"
                             << QStringList{QStringLiteral(R"([BrainAPI] Received message: {"cpu":{}}...)"),
                                            QStringLiteral("[BrainAPI] Ignoring non-metrics message: null")};
    QTest::newRow("type of another kind")
        << R"({"type":7})"
        << QStringList{QStringLiteral(R"([BrainAPI] Received message: {"type":7}...)"),
                       QStringLiteral("[BrainAPI] Ignoring non-metrics message: 7")};
    // Peer text that would end the line early and forge another component's diagnostic stays on
    // its own line, its control characters written escaped.
    const QString forged = QStringLiteral(R"({"type":"Ping\n[Auth] The service refused the session; signed out"})");
    QTest::newRow("line break in the type")
        << forged
        << QStringList{QStringLiteral("[BrainAPI] Received message: ") + forged + QStringLiteral("..."),
                       QStringLiteral(R"([BrainAPI] Ignoring non-metrics message: Ping\n[Auth] The service refused )"
                                      R"(the session; signed out)")};
    const QString controls = QStringLiteral(R"({"type":"a\r\tb\u001b[2J\u0000\u0085c\u2028d"})");
    QTest::newRow("other control characters")
        << controls
        << QStringList{QStringLiteral("[BrainAPI] Received message: ") + controls + QStringLiteral("..."),
                       QStringLiteral(R"([BrainAPI] Ignoring non-metrics message: a\r\tb\x1b[2J\x00\x85c\u{2028}d)")};
    // The frame itself has raw CR and LF characters; they are escaped in the Received line even
    // though the text is not JSON.
    const QString raw = QStringLiteral("{not json\n[Auth] Signed out\r\n");
    QTest::newRow("raw line break in the frame")
        << raw << QStringList{QStringLiteral(R"([BrainAPI] Received message: {not json\n[Auth] Signed out\r\n...)")};
}

void TestBrainMetricsStream::logLines()
{
    QFETCH(QString, frame);
    QFETCH(QStringList, lines);
    Harness h;
    QVERIFY(h.open());
    // The capture starts after open, so only lines caused by this push are compared, and the exact
    // list can be checked.
    DebugConsoleCapture log;
    QVERIFY(h.push(frame, log));
    // The failure lines for non-JSON text include a stack line whose contents are not fixed, so
    // only the first line is compared.
    if (lines.size() == 1) // not JSON: the failure lines follow the one compared
        QCOMPARE(log.withPrefix(QStringLiteral("[BrainAPI] ")).first(), lines.first());
    else
        QCOMPARE(log.withPrefix(QStringLiteral("[BrainAPI] ")), lines);
    // Only the HardwareMetrics row expects three lines (received, processing, processed), and it
    // alone yields a record.
    QCOMPARE(h.metrics.size(), lines.size() == 3 ? 1 : 0);
    // Checks every captured line from any component, not just BrainAPI ones, so no peer text can
    // start a new log line.
    for (const QString& line : log.lines())
        QVERIFY2(!line.contains(QLatin1Char('\n')) && !line.contains(QLatin1Char('\r')), qPrintable(line));
}

void TestBrainMetricsStream::badFrameKeepsConnection_data()
{
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QString>("error"); // beginning of the error text after "Failed to parse metrics: "
    // Text that cannot be parsed is reported as FormatException; valid JSON of the wrong shape, or
    // a member of the wrong kind, as TypeError naming the member. The nested row is 100,000 levels
    // deep, and it must fail as a format error while the link stays open.
    QTest::newRow("not JSON") << "{not json"
                              << "FormatException: ";
    QTest::newRow("an array") << "[1,2]"
                              << "TypeError: ";
    QTest::newRow("a string") << R"("HardwareMetrics")"
                              << "TypeError: ";
    QTest::newRow("cpu as an array") << R"({"type":"HardwareMetrics","cpu":[1]})"
                                     << "TypeError: frame member cpu";
    QTest::newRow("cores as an object") << R"({"type":"HardwareMetrics","cpu":{"cores":{}}})"
                                        << "TypeError: frame member cores";
    QTest::newRow("usage as text") << R"({"type":"HardwareMetrics","cpu":{"usage":"high"}})"
                                   << "TypeError: frame member usage";
    QTest::newRow("disk element not an object") << R"({"type":"HardwareMetrics","disk":[3]})"
                                                << "TypeError: frame member disk";
    QTest::newRow("unreadable timestamp") << R"({"type":"HardwareMetrics","timestamp":"yesterday"})"
                                          << "FormatException: ";
    // Trailing whitespace makes a timestamp invalid rather than being trimmed, for both a time and
    // a date alone.
    QTest::newRow("timestamp with a trailing blank")
        << R"({"type":"HardwareMetrics","timestamp":"2026-01-05T10:00:00 "})"
        << "FormatException: ";
    QTest::newRow("timestamp with a trailing tab")
        << R"({"type":"HardwareMetrics","timestamp":"2026-01-05T10:00:00.123\t"})"
        << "FormatException: ";
    QTest::newRow("date with a trailing blank") << R"({"type":"HardwareMetrics","timestamp":"2026-01-05 "})"
                                                << "FormatException: ";
    QTest::newRow("nested 100,000 deep") << QStringLiteral(R"({"x":%1%2,"y":1})")
                                                .arg(QString(100000, QLatin1Char('[')),
                                                     QString(100000, QLatin1Char(']')))
                                         << "FormatException: ";
    QTest::newRow("timestamp as a number") << R"({"type":"HardwareMetrics","timestamp":1})"
                                           << "TypeError: frame member timestamp";
    QTest::newRow("interface as a number") << R"({"type":"HardwareMetrics","network":{"interface":5}})"
                                           << "TypeError: NetworkMetrics.interfaceName";
    QTest::newRow("disk name as a list") << R"({"type":"HardwareMetrics","disk":[{"name":[]}]})"
                                         << "TypeError: DiskMetrics.name";
}

void TestBrainMetricsStream::badFrameKeepsConnection()
{
    QFETCH(QString, frame);
    QFETCH(QString, error);
    Harness h;
    QVERIFY(h.open());
    // The copy is taken after open, so the check below shows the bad frame caused no state change.
    const auto statesBefore = h.states;
    DebugConsoleCapture log;
    QVERIFY(h.push(frame, log));
    const QStringList failed = log.withPrefix(QStringLiteral("[BrainAPI] Failed to parse metrics: "));
    // One parse-failure line and one stack line per bad frame; more would mean the frame was
    // handled twice.
    QCOMPARE(failed.size(), 1);
    QVERIFY2(failed.first().mid(QStringLiteral("[BrainAPI] Failed to parse metrics: ").size()).startsWith(error),
             qPrintable(failed.first()));
    QCOMPARE(log.withPrefix(QStringLiteral("[BrainAPI] Stack: ")).size(), 1);
    QVERIFY(h.metrics.isEmpty());
    QVERIFY(h.states == statesBefore);
    QVERIFY(h.service->connectionState() == BrainConnectionState::connected);
    // The same channel still delivers.
    h.sim.pushFrameNow();
    QVERIFY(waitUntil([&] { return h.metrics.size() == 1; }));
    // A single accepted connection shows the frame after the error came over the original link,
    // not over a reconnect.
    QCOMPARE(h.sim.connectionsAccepted(), 1);
}

void TestBrainMetricsStream::secondConnectKeepsOneChannel()
{
    Harness h;
    DebugConsoleCapture log;
    QVERIFY(h.open());
    // A second connect on a live link opens a new channel: the simulator accepts two connections
    // but ends with one client, so the old one was dropped.
    h.service->connect();
    QVERIFY(waitUntil([&] { return h.sim.connectionsAccepted() == 2 && h.sim.clientCount() == 1; }));
    QTest::qWait(50); // the old channel's close has been seen by now
    QVERIFY(h.service->connectionState() == BrainConnectionState::connected);
    QCOMPARE(cycleText(h.states), QStringLiteral("connecting connected connecting connected"));
    // Dropping the replaced channel is not logged as a close and does not schedule a reconnect,
    // checked by the next line.
    QVERIFY(log.withPrefix(QStringLiteral("[BrainAPI] WebSocket closed")).isEmpty());
    QVERIFY(!h.service->hasPendingReconnect());
    h.sim.pushFrameNow();
    h.sim.pushFrameNow();
    QVERIFY(waitUntil([&] { return h.metrics.size() == 2; }));
    // After a further wait there are still two records, so two frames gave two records and the old
    // channel delivered nothing twice.
    QTest::qWait(50);
    QCOMPARE(h.metrics.size(), 2);
}

void TestBrainMetricsStream::reconnectCycles_data()
{
    // Both rows fail every attempt: one has no server on the port, the other has a server that
    // rejects the WebSocket upgrade.
    QTest::addColumn<bool>("refuseHandshake"); // else: nobody listens
    QTest::newRow("server down") << false;
    QTest::newRow("handshake refused") << true;
}

// Each attempt shows connecting, then error: the state is connected only once the server has
// answered the handshake, and a refused one is logged once. The next attempt starts one delay
// after the error of the one before, with never more than one pending.
void TestBrainMetricsStream::reconnectCycles()
{
    QFETCH(bool, refuseHandshake);
    // 60 ms keeps three cycles short. The gap check below allows 5 ms of timer slack, so each
    // retry must follow its error by at least 55 ms.
    const auto delay = 60ms;
    Harness h(delay);
    if (refuseHandshake) {
        h.sim.setRefuseWebSocket(true);
    } else {
        // Replacing the service drops the harness's connections to the old one, so the state
        // recorder is connected again for the new service.
        h.service = std::make_unique<BrainApiService>(BrainApiService::Config{kHost, deadPort(), delay});
        QObject::connect(h.service.get(), &BrainApiService::connectionStateChanged,
                         [&](BrainConnectionState s) { h.states << s; });
    }
    QElapsedTimer clock;
    clock.start();
    QList<qint64> errorAt, connectingAt;
    QObject recording; // goes before the lists it fills, so a service that outlives them no longer reaches them
    QObject::connect(h.service.get(), &BrainApiService::connectionStateChanged, &recording,
                     [&](BrainConnectionState s) {
                         if (s == BrainConnectionState::error)
                             errorAt << clock.elapsed();
                         if (s == BrainConnectionState::connecting)
                             connectingAt << clock.elapsed();
                     });
    DebugConsoleCapture log;
    h.service->connect();
    // Waits for three errors and six states, i.e. three full connecting-then-error cycles, with a
    // 10 s limit.
    QVERIFY(waitUntil([&] { return errorAt.size() >= 3 && h.states.size() >= 6; }, 10000));
    // Stopping here freezes the log, so the counts below cannot shift while they are read.
    h.service->dispose();
    QCOMPARE(cycleText(h.states.mid(0, 6)), QStringLiteral("connecting error connecting error connecting error"));
    QVERIFY(!h.states.contains(BrainConnectionState::connected));
    // Compares attempt i's connecting time with the error just before it. With a 60 ms delay, a
    // gap of 55 ms or more passes.
    for (int i = 1; i < 3; ++i)
        QVERIFY2(
            connectingAt[i] - errorAt[i - 1] >= delay.count() - 5,
            qPrintable(
                QStringLiteral("attempt %1 came %2 ms after the error").arg(i).arg(connectingAt[i] - errorAt[i - 1])));
    // The first attempt comes from connect, not a reconnect, so at least two reconnect lines are
    // expected after three errors.
    const qsizetype attempts = log.withPrefix(QStringLiteral("[BrainAPI] Attempting reconnection...")).size();
    QVERIFY(attempts >= 2);
    // One error line per failed attempt (the first connect included, the last attempt perhaps
    // still under way); nothing claims a connection.
    const qsizetype errors = log.withPrefix(QStringLiteral("[BrainAPI] WebSocket error: ")).size();
    QCOMPARE(errors, h.states.count(BrainConnectionState::error));
    // Errors equal reconnects plus one when the last attempt has failed, or equal reconnects when
    // dispose came during that attempt.
    QVERIFY2(errors == attempts + 1 || errors == attempts, qPrintable(QString::number(errors)));
    QVERIFY(log.withPrefix(QStringLiteral("[BrainAPI] WebSocket closed")).isEmpty());
    QVERIFY(log.withPrefix(QStringLiteral("[BrainAPI] WebSocket connected")).isEmpty());
}

void TestBrainMetricsStream::reconnectsAfterServerDrop()
{
    Harness h(100ms);
    DebugConsoleCapture log;
    QVERIFY(h.open());
    // The simulator closes the socket from its side; the service must report disconnected and
    // schedule one reconnect.
    h.sim.dropClients();
    QVERIFY(waitUntil([&] { return h.service->connectionState() == BrainConnectionState::disconnected; }));
    QVERIFY(h.service->hasPendingReconnect());
    // Two accepted connections and one live client show the reconnect succeeded after the 100 ms
    // delay.
    QVERIFY(waitUntil([&] { return h.sim.connectionsAccepted() == 2 && h.sim.clientCount() == 1; }));
    QCOMPARE(log.withPrefix(QStringLiteral("[BrainAPI] Attempting reconnection...")).size(), 1);
    h.sim.pushFrameNow();
    QVERIFY(waitUntil([&] { return h.metrics.size() == 1; }));
    QVERIFY(h.service->connectionState() == BrainConnectionState::connected);
}

// A server that takes the connection and never answers the upgrade: the state stays connecting,
// and the silence time-out ends the attempt as an error (one line, no "closed"), with one
// reconnect one delay later.
void TestBrainMetricsStream::unansweredHandshakeIsAnError()
{
    // Each socket taken from the server stays open as its child, so the service sees a connected
    // TCP link with no upgrade reply.
    QTcpServer mute; // accepts the connection and never says a word
    QVERIFY(mute.listen(QHostAddress::LocalHost, 0));
    int muteConnections = 0;
    QObject::connect(&mute, &QTcpServer::newConnection, [&] {
        while (mute.hasPendingConnections())
            mute.nextPendingConnection();
        ++muteConnections;
    });
    // A 100 ms reconnect delay and a 300 ms silence time-out. The error text below names the 300
    // ms taken from this config.
    BrainApiService::Config config{kHost, mute.serverPort(), 100ms};
    config.silenceTimeout = 300ms;
    QList<BrainConnectionState> states; // outlives the service, which reports its last state
    BrainApiService service(config);
    QObject::connect(&service, &BrainApiService::connectionStateChanged, [&](BrainConnectionState s) { states << s; });
    DebugConsoleCapture log;
    service.connect();
    QVERIFY(waitUntil([&] { return muteConnections == 1; }));
    // 50 ms is well under the 300 ms time-out, so the state must still be connecting only.
    QTest::qWait(50); // the request is out; no answer comes
    QCOMPARE(cycleText(states), QStringLiteral("connecting"));
    QVERIFY(log.withPrefix(QStringLiteral("[BrainAPI] WebSocket connected")).isEmpty());

    QVERIFY(waitUntil([&] { return service.connectionState() == BrainConnectionState::error; }));
    QCOMPARE(cycleText(states), QStringLiteral("connecting error"));
    QCOMPARE(log.withPrefix(QStringLiteral("[BrainAPI] WebSocket error: ")),
             QStringList{QStringLiteral("[BrainAPI] WebSocket error: No answer to the handshake within 300 ms")});
    QVERIFY(service.hasPendingReconnect());
    // The timed-out attempt leaves no channel behind, only the pending reconnect.
    QVERIFY(!service.hasChannel());

    // The one reconnect tries again, guarded the same way.
    QVERIFY(waitUntil([&] { return muteConnections == 2; }));
    // The mute server's second connection comes from exactly one reconnect, and that attempt times
    // out the same way.
    QCOMPARE(log.withPrefix(QStringLiteral("[BrainAPI] Attempting reconnection...")).size(), 1);
    QVERIFY(waitUntil([&] { return log.withPrefix(QStringLiteral("[BrainAPI] WebSocket error: ")).size() == 2; }));
    QCOMPARE(cycleText(states), QStringLiteral("connecting error connecting error"));
    QVERIFY(log.withPrefix(QStringLiteral("[BrainAPI] WebSocket closed")).isEmpty());
    service.dispose();
}

// No frame for the silence time-out on an open link: it is dropped as if the server had closed
// it, the reason logged before the close, with one reconnect one delay later.
void TestBrainMetricsStream::silentLinkCountsAsDropped()
{
    // A 150 ms silence time-out and a 100 ms delay; with the frame interval at 0, no frame ever
    // arrives.
    Harness h(100ms, [](BrainApiService::Config& c) { c.silenceTimeout = 150ms; });
    DebugConsoleCapture log;
    // open() is not used: with 150 ms and no frames, connected lasts only briefly, so the test
    // waits straight for the whole connecting, connected, disconnected cycle.
    h.service->connect();
    QVERIFY(waitUntil([&] { return h.service->connectionState() == BrainConnectionState::disconnected; }));
    QCOMPARE(cycleText(h.states), QStringLiteral("connecting connected disconnected"));
    QVERIFY(h.service->hasPendingReconnect());
    QVERIFY(!h.service->hasChannel());
    const QStringList lines = log.withPrefix(QStringLiteral("[BrainAPI] "));
    const auto closed = lines.indexOf(QStringLiteral("[BrainAPI] WebSocket closed"));
    QVERIFY2(closed > 0, qPrintable(lines.join(u'\n')));
    // The drop reason must come directly before the close line, so a reader of the log sees why
    // the link closed.
    QCOMPARE(lines[closed - 1], QStringLiteral("[BrainAPI] Link dropped: no frame for 150 ms"));
    QCOMPARE(log.withPrefix(QStringLiteral("[BrainAPI] WebSocket closed")).size(), 1);
    QCOMPARE(h.sim.connectionsAccepted(), 1);
    // The simulator must also see the socket go, so the service really closed it rather than only
    // changing its state.
    QVERIFY(waitUntil([&] { return h.sim.clientCount() == 0; }));

    // The one reconnect opens a new link, which the same watchdog guards.
    QVERIFY(waitUntil([&] { return h.sim.connectionsAccepted() == 2; }));
    QCOMPARE(log.withPrefix(QStringLiteral("[BrainAPI] Attempting reconnection...")).size(), 1);
    QVERIFY(waitUntil([&] { return log.withPrefix(QStringLiteral("[BrainAPI] WebSocket closed")).size() == 2; }));
    // Two drop lines show the reconnected link was guarded by the same watchdog and dropped the
    // same way.
    QCOMPARE(log.withPrefix(QStringLiteral("[BrainAPI] Link dropped: no frame for 150 ms")).size(), 2);
    h.service->dispose();
}

void TestBrainMetricsStream::framesKeepTheLinkAlive()
{
    // A shortened silence time-out; frames come twenty times as often, for 1.5 times as long.
    Harness h(200ms, [](BrainApiService::Config& c) { c.silenceTimeout = 400ms; });
    DebugConsoleCapture log;
    QVERIFY(h.open());
    // 20 ms against a 400 ms time-out is twenty times as often, and 30 frames × 20 ms = 600 ms,
    // 1.5 times the time-out.
    h.sim.setFrameInterval(20);
    QVERIFY(waitUntil([&] { return h.metrics.size() >= 30; }, 20000));
    // Periodic frames are stopped again before the checks, so the harness tears down without
    // frames in flight.
    h.sim.setFrameInterval(0);
    QVERIFY(h.service->connectionState() == BrainConnectionState::connected);
    QCOMPARE(h.sim.connectionsAccepted(), 1);
    QVERIFY(log.withPrefix(QStringLiteral("[BrainAPI] WebSocket closed")).isEmpty());
}

// A message over the cap is refused by the socket, which closes the link; the reconnect brings
// the stream back.
void TestBrainMetricsStream::oversizedMessageClosesTheLink()
{
    // The cap is 64 × 1024 = 65536 bytes, the number named in the drop line below.
    Harness h(50ms, [](BrainApiService::Config& c) { c.maxMessageBytes = 64 * 1024; });
    DebugConsoleCapture log;
    QVERIFY(h.open());
    // A 100 KiB pad goes past the cap, so the socket refuses the message and the service never
    // logs it as received.
    h.sim.pushText(
        QStringLiteral(R"({"type":"HardwareMetrics","pad":"%1"})").arg(QString(100 * 1024, QLatin1Char('z'))));
    // Two accepted connections and one client show the 50 ms reconnect brought the link back.
    QVERIFY(waitUntil([&] { return h.sim.connectionsAccepted() == 2 && h.sim.clientCount() == 1; }));
    QVERIFY(log.withPrefix(QStringLiteral("[BrainAPI] Received message: ")).isEmpty());
    QVERIFY(h.metrics.isEmpty());
    QVERIFY(h.states.contains(BrainConnectionState::disconnected));
    // The reason comes before the close.
    const QStringList lines = log.withPrefix(QStringLiteral("[BrainAPI] "));
    const auto closed = lines.indexOf(QStringLiteral("[BrainAPI] WebSocket closed"));
    QVERIFY2(closed > 0, qPrintable(lines.join(u'\n')));
    QCOMPARE(lines[closed - 1], QStringLiteral("[BrainAPI] Link dropped: a message passed the 65536-byte cap"));
    // Up to the cap, frames read as ever.
    h.sim.pushText(
        QStringLiteral(R"({"type":"HardwareMetrics","pad":"%1"})").arg(QString(60 * 1024, QLatin1Char('z'))));
    QVERIFY(waitUntil([&] { return h.metrics.size() == 1; }));
}

void TestBrainMetricsStream::disposeStopsEverything()
{
    // A live channel: the server sees it go, and both streams end once.
    {
        // The inner scope ends this harness before the second part, so each part has its own
        // simulator.
        Harness h;
        QVERIFY(h.open());
        h.service->dispose();
        // Dispose emits streamsClosed once, and the second dispose below must not emit it again.
        QCOMPARE(h.closed, 1);
        QVERIFY(h.service->connectionState() == BrainConnectionState::disconnected);
        QVERIFY(!h.service->hasChannel());
        QVERIFY(waitUntil([&] { return h.sim.clientCount() == 0; }));
        h.service->dispose();
        QCOMPARE(h.closed, 1);
    }
    // A pending reconnect does not run, and connect does nothing afterwards.
    Harness h(50ms);
    // A dead port makes the first attempt fail and schedule a reconnect, which dispose must then
    // cancel.
    h.service = std::make_unique<BrainApiService>(BrainApiService::Config{kHost, deadPort(), 50ms});
    QList<BrainConnectionState> states;
    QObject::connect(h.service.get(), &BrainApiService::connectionStateChanged,
                     [&](BrainConnectionState s) { states << s; });
    DebugConsoleCapture log;
    h.service->connect();
    QVERIFY(waitUntil([&] { return h.service->hasPendingReconnect(); }));
    h.service->dispose();
    QVERIFY(!h.service->hasPendingReconnect());
    const auto seen = states;
    h.service->connect();
    // 150 ms covers three 50 ms delays, so a reconnect that survived dispose would have shown new
    // states by now.
    QTest::qWait(150); // three reconnect delays
    QVERIFY(states == seen);
    QVERIFY(h.service->connectionState() == BrainConnectionState::disconnected);
    QVERIFY(log.withPrefix(QStringLiteral("[BrainAPI] Attempting reconnection...")).isEmpty());
}

// Runs the tests with a QCoreApplication and its event loop, which the sockets and timers need,
// without a GUI.
QTEST_GUILESS_MAIN(TestBrainMetricsStream)
#include "brain_metrics_stream_test.moc"
