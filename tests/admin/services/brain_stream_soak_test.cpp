// Ten thousand frames through a real socket, one in ten malformed: every good frame arrives,
// the connection stays up and memory stays flat.
#include "tests/fixtures/brain_pc_simulator/brain_pc_simulator.h"
#include "core/platform/debug_console.h"
#include "admin/services/brain_api_service.h"
#include "tests/support/test_env.h"

#include <QFile>
#include <QTest>
#include <fcntl.h>
#include <memory>
#include <vector>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define KORVANE_ASAN 1
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVANE_ASAN 1
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif
#endif

using namespace korvane;
using korvane::sim::BrainPcSimulator;
using korvane::test::waitUntil;

namespace {

// Live heap bytes under AddressSanitizer (its quarantine inflates RSS), resident set otherwise.
qint64 memoryInUse()
{
#ifdef KORVANE_ASAN
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    return -1;
#endif
}

// Keeps ten thousand diagnostic lines off the test log while it lives.
class QuietStderr {
public:
    QuietStderr() : m_saved(::dup(2))
    {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 2);
        ::close(null);
    }
    ~QuietStderr()
    {
        ::dup2(m_saved, 2);
        ::close(m_saved);
    }

private:
    int m_saved;
};

const QStringList kMalformed{QStringLiteral("{\"type\":\"HardwareMetrics\",\"cpu\":[1,2]}"),
                             QStringLiteral("{truncated"), QStringLiteral("[]"),
                             QStringLiteral("{\"type\":\"HardwareMetrics\",\"timestamp\":\"later\"}"),
                             QStringLiteral("{\"type\":\"HardwareMetrics\",\"disk\":[{\"name\":7}]}")};

} // namespace

class TestBrainStreamSoak : public QObject {
    Q_OBJECT
private slots:
    void tenThousandFrames();
};

void TestBrainStreamSoak::tenThousandFrames()
{
    BrainPcSimulator sim;
    sim.setFrameInterval(0);
    const quint16 port = sim.start();
    QVERIFY(port);
    // Declared before the service: its destructor still reports the closed connection to them.
    qint64 received = 0;
    double lastCpu = -1;
    int stateChanges = 0;
    BrainApiService service(BrainApiService::Config{QStringLiteral("127.0.0.1"), port});
    QObject::connect(&service, &BrainApiService::metricsReceived, [&](const HardwareMetrics& m) {
        ++received;
        lastCpu = m.cpu().usagePercent();
    });
    QObject::connect(&service, &BrainApiService::connectionStateChanged, [&] { ++stateChanges; });
    service.connect();
    // Connected once the client has read the server's answer to the handshake.
    QVERIFY(waitUntil(
        [&] { return sim.clientCount() == 1 && service.connectionState() == BrainConnectionState::connected; }));
    stateChanges = 0;

    // The simulator's frames, made and encoded once: building and dumping an ordered JSON frame
    // under the sanitizer costs about as much as the service's handling of it, and the soak is
    // about the stream, not the test's own encoder.
    struct Frame {
        QString text;
        double cpu;
    };
    std::vector<Frame> frames;
    for (int i = 0; i < 97; ++i) {
        const Json frame = sim.nextFrame();
        frames.push_back({QString::fromStdString(frame.dump()), frame["cpu"]["usage"].get<double>()});
    }

    DebugConsoleCapture log;
    qint64 failures = 0;
    qint64 sentGood = 0;
    qint64 sentTotal = 0;
    double expectedLastCpu = -1;
    // Sends n frames in batches, every tenth malformed, and waits for each batch to be handled.
    auto run = [&](int n) {
        QuietStderr quiet;
        const int batch = 250;
        for (int sent = 0; sent < n;) {
            for (int i = 0; i < batch && sent < n; ++i, ++sent, ++sentTotal) {
                if (sentTotal % 10 == 9) {
                    sim.pushText(kMalformed[(sentTotal / 10) % kMalformed.size()]);
                } else {
                    const Frame& frame = frames[std::size_t(sentGood) % frames.size()];
                    expectedLastCpu = frame.cpu;
                    sim.pushText(frame.text);
                    ++sentGood;
                }
            }
            const qint64 target = sentGood;
            if (!waitUntil(
                    [&] {
                        return received == target &&
                               failures + log.withPrefix(QStringLiteral("[BrainAPI] Failed to parse")).size() ==
                                   sentTotal - target;
                    },
                    30000))
                return false;
            failures += log.withPrefix(QStringLiteral("[BrainAPI] Failed to parse")).size();
            log.clear();
        }
        return true;
    };

    QVERIFY(run(1000)); // warm-up: caches, socket buffers, allocator pools
    const qint64 before = memoryInUse();
    QVERIFY(run(10000));
    const qint64 after = memoryInUse();

    QCOMPARE(received, sentGood);
    QCOMPARE(sentGood, qint64(900 + 9000));
    QCOMPARE(failures, qint64(100 + 1000));
    QCOMPARE(lastCpu, expectedLastCpu);
    QCOMPARE(stateChanges, 0);
    QVERIFY(service.connectionState() == BrainConnectionState::connected);
    QCOMPARE(sim.connectionsAccepted(), 1);
    const qint64 growth = after - before;
    qInfo("memory in use before %lld, after %lld bytes (growth %lld)", before, after, growth);
    QVERIFY2(growth < 8 * 1024 * 1024, qPrintable(QStringLiteral("grew by %1 bytes").arg(growth)));
}

QTEST_GUILESS_MAIN(TestBrainStreamSoak)
#include "brain_stream_soak_test.moc"
