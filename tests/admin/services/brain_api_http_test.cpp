// The HTTP requests of BrainApiService against the Brain PC simulator.
#include "tests/fixtures/brain_pc_simulator/brain_pc_simulator.h"
#include "core/foundation/errors.h"
#include "admin/services/brain_api_service.h"
#include "tests/support/test_env.h"
#include "tests/support/threaded_http_server.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <algorithm>
#include <QThread>
#include <cstring>
#include <memory>

using namespace korvane;
using korvane::sim::BrainPcSimulator;
using Route = BrainPcSimulator::Route;
using namespace std::chrono_literals;

namespace {

const QString kHost = QStringLiteral("127.0.0.1");

// Drives a task to its end and gives its value or rethrows its failure. (QCoro 0.8's waitFor
// never returns when the task throws.)
template <class T> T await(QCoro::Task<T> task)
{
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
    auto run = [&](QCoro::Task<T> t) -> QCoro::Task<> {
        try {
            value = co_await t;
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
    };
    auto runner = run(std::move(task));
    if (!korvane::test::waitUntil([&] { return done; }, 60000))
        qFatal("request did not finish");
    if (error)
        std::rethrow_exception(error);
    return std::move(*value);
}

// Runs the named operation; gives the text form of its failure, or an empty text on success.
QString failureOf(BrainApiService& s, const QString& op)
{
    try {
        if (op == QLatin1String("systemInfo"))
            await(s.getSystemInfo());
        else if (op == QLatin1String("containers"))
            await(s.getDockerContainers());
        else if (op == QLatin1String("logs"))
            await(s.getDockerLogs(QStringLiteral("3f4e2a9b7c1d")));
        else if (op == QLatin1String("stopContainer"))
            await(s.controlDockerContainer(QStringLiteral("3f4e2a9b7c1d"), QStringLiteral("stop")));
        else if (op == QLatin1String("startContainer"))
            await(s.controlDockerContainer(QStringLiteral("c2f7e13b9d04"), QStringLiteral("start")));
        else if (op == QLatin1String("services"))
            await(s.getServicesStatus());
        else if (op == QLatin1String("history"))
            await(s.getMetricsHistory(DateTime::local(2026, 1, 5, 9), DateTime::local(2026, 1, 5, 10)));
        else
            qFatal("unknown operation");
        return {};
    } catch (const std::exception& e) {
        return errorText(e);
    }
}

Route routeOf(const QString& op)
{
    if (op == QLatin1String("systemInfo"))
        return Route::SystemInfo;
    if (op == QLatin1String("containers"))
        return Route::Containers;
    if (op == QLatin1String("logs"))
        return Route::ContainerLogs;
    if (op == QLatin1String("stopContainer") || op == QLatin1String("startContainer"))
        return Route::ContainerAction;
    if (op == QLatin1String("services"))
        return Route::Services;
    return Route::History;
}

// A bare HTTP server on 127.0.0.1 that records each request head and answers every request with
// the same bytes, then keeps the connection open: for answers the simulator cannot give.
class RawHttpServer {
public:
    RawHttpServer()
    {
        QVERIFY(m_server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    buffer->append(socket->readAll());
                    for (qsizetype end; (end = buffer->indexOf("\r\n\r\n")) >= 0;) {
                        heads << buffer->left(end);
                        buffer->remove(0, end + 4);
                        socket->write(answer);
                    }
                });
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }

    QByteArray answer;
    QList<QByteArray> heads;

private:
    QTcpServer m_server;
};

// head, then fill up to size bytes, then tail: written in place, as each further 16 MiB buffer
// costs a fresh mapping under the sanitizer.
QByteArray padded(const QByteArray& head, qsizetype size, char fill, const QByteArray& tail = {})
{
    QByteArray out(size, fill);
    std::memcpy(out.data(), head.constData(), std::size_t(head.size()));
    std::memcpy(out.data() + size - tail.size(), tail.constData(), std::size_t(tail.size()));
    return out;
}

quint16 deadPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace

class TestBrainApiHttp : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void readsEveryAnswer();
    void containerActionsFollowTheServer();
    void serviceActionsFollowTheServer();
    void historyQueryEncoding();
    void aWeekOfHistoryIsReadWhileTheEventLoopTurns();
    void pathSegmentsAreEncoded();
    void nonOkStatusCarriesPrefixTwice_data();
    void nonOkStatusCarriesPrefixTwice();
    void badBodiesCarryPrefixOnce_data();
    void badBodiesCarryPrefixOnce();
    void timeOuts_data();
    void timeOuts();
    void timedOutRequestsDoNotBlockLaterOnes();
    void timeOutsNeverFireEarly_data();
    void timeOutsNeverFireEarly();
    void answerAndDeadlineInOneTurn();
    void refusedConnection();
    void serviceActionNeverFails_data();
    void serviceActionNeverFails();
    void productTimeOuts();
    void redirectsAreNotFollowed_data();
    void redirectsAreNotFollowed();
    void dotSegmentsNeverReachTheServer_data();
    void dotSegmentsNeverReachTheServer();
    void requestsCarryNoHeadersOfTheirOwn();
    void oversizedAnswersAreAborted_data();
    void oversizedAnswersAreAborted();
    void answerAtTheCapIsRead();

private:
    std::unique_ptr<BrainPcSimulator> m_sim;
    std::unique_ptr<BrainApiService> m_service; // the product's time-outs
    std::unique_ptr<BrainApiService> m_hasty;   // the same time-outs, fifty times shorter
};

void TestBrainApiHttp::init()
{
    m_sim = std::make_unique<BrainPcSimulator>();
    m_sim->setFrameInterval(0);
    m_sim->setTransitionMs(0);
    const quint16 port = m_sim->start();
    QVERIFY(port);
    m_service = std::make_unique<BrainApiService>(BrainApiService::Config{kHost, port});
    // Time-outs scaled to a five-hundredth: 10 ms, 20 ms and 30 ms.
    m_hasty = std::make_unique<BrainApiService>(BrainApiService::Config{kHost, port, 5000ms, 0.002});
}

void TestBrainApiHttp::cleanup()
{
    m_service.reset();
    m_hasty.reset();
    korvane::test::drainEvents();
    m_sim.reset();
}

void TestBrainApiHttp::readsEveryAnswer()
{
    const Json info = await(m_service->getSystemInfo());
    QCOMPARE(QString::fromStdString(info.at("hostname").get<std::string>()), QStringLiteral("brain-pc"));
    QVERIFY(info.at("os").is_string() && info.at("uptime").is_string());

    const Json containers = await(m_service->getDockerContainers());
    QCOMPARE(containers.at("containers").size(), std::size_t(4));
    const DockerContainer first = DockerContainer::fromJson(containers.at("containers").at(0));
    QCOMPARE(first.name(), QStringLiteral("korvane-api"));

    const Json logs = await(m_service->getDockerLogs(first.id()));
    QVERIFY(logs.at("logs").is_array() && !logs.at("logs").empty());

    const ServiceListResponse services = await(m_service->getServicesStatus());
    QCOMPARE(services.services().size(), 6);
    QCOMPARE(services.services().first().name(), QStringLiteral("korvane-api"));
    QVERIFY(services.services().last().state() == ServiceState::error);
    QVERIFY(services.services().last().errorMessage().has_value());

    const MetricsHistory history =
        await(m_service->getMetricsHistory(DateTime::local(2026, 1, 5, 9), DateTime::local(2026, 1, 5, 10)));
    QCOMPARE(history.cpuUsage().size(), 61);
    QCOMPARE(history.networkTx().size(), 61);
    QVERIFY(history.cpuUsage().first().timestamp() == DateTime::local(2026, 1, 5, 9));

    // Plain GETs: no body, no headers of our own; no request touches the metrics connection.
    for (const auto& r : m_sim->requests()) {
        if (r.method == "GET") {
            QVERIFY(!r.hasHeader("Content-Type"));
            QVERIFY(!r.hasHeader("Cookie"));
            QVERIFY(r.body.isEmpty());
        }
    }
    QVERIFY(m_service->connectionState() == BrainConnectionState::disconnected);
}

void TestBrainApiHttp::containerActionsFollowTheServer()
{
    const Json stopped =
        await(m_service->controlDockerContainer(QStringLiteral("a81c44d0e5f2"), QStringLiteral("stop")));
    QVERIFY(stopped.is_object());
    QCOMPARE(m_sim->containerState(QStringLiteral("a81c44d0e5f2")), QStringLiteral("exited"));
    const auto& post = m_sim->requests().last();
    QCOMPARE(post.method, QByteArray("POST"));
    QCOMPARE(post.rawPath, QByteArray("/docker/a81c44d0e5f2/stop"));
    QVERIFY2(!post.hasHeader("Content-Type"), post.header("Content-Type").constData());
    QVERIFY(post.body.isEmpty());

    await(m_service->controlDockerContainer(QStringLiteral("a81c44d0e5f2"), QStringLiteral("start")));
    QCOMPARE(m_sim->containerState(QStringLiteral("a81c44d0e5f2")), QStringLiteral("running"));
    const Json logs = await(m_service->getDockerLogs(QStringLiteral("a81c44d0e5f2")));
    QVERIFY(QString::fromStdString(logs.at("logs").back().get<std::string>()).contains(QLatin1String("Ready")));
}

void TestBrainApiHttp::serviceActionsFollowTheServer()
{
    const ServiceActionResult stopped = await(m_service->stopService(QStringLiteral("ollama")));
    QVERIFY(stopped.success());
    QCOMPARE(stopped.action(), QStringLiteral("stop"));
    QVERIFY(stopped.newStatus() && stopped.newStatus()->state() == ServiceState::stopped);
    QCOMPARE(m_sim->requests().last().rawPath, QByteArray("/services/ollama/stop"));
    QCOMPARE(m_sim->requests().last().header("Content-Type"), QByteArray("application/json"));
    QVERIFY(m_sim->requests().last().body.isEmpty());

    const ServiceActionResult started = await(m_service->startService(QStringLiteral("redis-server")));
    QVERIFY(started.success());
    QVERIFY(started.newStatus()->state() == ServiceState::running);
    QVERIFY(started.newStatus()->pid().has_value());

    const ServiceActionResult restarted = await(m_service->restartService(QStringLiteral("comfyui")));
    QVERIFY(restarted.success());
    QCOMPARE(restarted.action(), QStringLiteral("restart"));

    const ServiceListResponse list = await(m_service->getServicesStatus());
    for (const auto& s : list.services())
        if (s.name() == QLatin1String("ollama"))
            QVERIFY(s.state() == ServiceState::stopped);
        else
            QVERIFY(s.state() == ServiceState::running);

    // The server's own refusal is a result, not a failure.
    const ServiceActionResult again = await(m_service->startService(QStringLiteral("redis-server")));
    QVERIFY(!again.success());
    QCOMPARE(again.message().value_or(QString()), QStringLiteral("Redis is already running"));
}

void TestBrainApiHttp::historyQueryEncoding()
{
    await(m_service->getMetricsHistory(DateTime::local(2026, 1, 5, 9), DateTime::local(2026, 1, 5, 10)));
    QCOMPARE(m_sim->requests().last().rawPath, QByteArray("/metrics/hardware/history"));
    QCOMPARE(m_sim->requests().last().rawQuery,
             QByteArray("start=2026-01-05T09%3A00%3A00.000&end=2026-01-05T10%3A00%3A00.000"));
    // UTC values carry their Z; microseconds show.
    await(m_service->getMetricsHistory(DateTime::utc(2026, 1, 5, 9, 0, 0, 0, 5), DateTime::utc(2026, 1, 5, 9, 30)));
    QCOMPARE(m_sim->requests().last().rawQuery,
             QByteArray("start=2026-01-05T09%3A00%3A00.000005Z&end=2026-01-05T09%3A30%3A00.000Z"));
}

// A week, six series of 10,081 points (4 MB), read from the socket: every point in order, and
// the event loop turns many times between the answer's end and the history, as the reading
// proceeds in steps.
void TestBrainApiHttp::aWeekOfHistoryIsReadWhileTheEventLoopTurns()
{
    const int points = 7 * 1440 + 1;
    const DateTime start = DateTime::local(2026, 6, 7, 12);
    QByteArray body = "{";
    for (const char* name : {"cpuUsage", "memoryUsage", "gpuUsage", "temperatures", "networkRx", "networkTx"}) {
        body += body.size() > 1 ? ",\"" : "\"";
        body += QByteArray(name) + "\":[";
        for (int i = 0; i < points; ++i)
            body += (i ? ",{\"timestamp\":\"" : "{\"timestamp\":\"") +
                    start.addSeconds(i * 60).toIso8601String().toUtf8() +
                    "\",\"value\":" + QByteArray::number((i * 7919) % 1000 / 10.0) + ",\"label\":null}";
        body += ']';
    }
    body += '}';
    m_sim->setFault(Route::History, {200, body, 0});

    auto* network = m_service->findChild<QNetworkAccessManager*>();
    QVERIFY(network);
    int turns = 0;
    int turnsAtTheEnd = -1;
    QTimer turn;
    turn.setInterval(0);
    connect(&turn, &QTimer::timeout, [&] { ++turns; });
    connect(network, &QNetworkAccessManager::finished, &turn, [&] { turnsAtTheEnd = turns; });
    turn.start();
    const MetricsHistory history = await(m_service->getMetricsHistory(start, start.addDays(7)));
    turn.stop();

    QVERIFY(history == MetricsHistory::fromJson(parseJson(body)));
    QCOMPARE(history.networkTx().size(), points);
    QVERIFY(history.cpuUsage().last().timestamp() == start.addDays(7));
    QVERIFY(turnsAtTheEnd >= 0);
    // One step reads at most 2,048 points: the loop turns between steps (some 30).
    QVERIFY2(turns - turnsAtTheEnd >= 20, qPrintable(QStringLiteral("%1 turns").arg(turns - turnsAtTheEnd)));
}

void TestBrainApiHttp::pathSegmentsAreEncoded()
{
    m_sim->addContainer(QStringLiteral("web/1"), QStringLiteral("web"), QStringLiteral("nginx:1.25"), true);
    const Json logs = await(m_service->getDockerLogs(QStringLiteral("web/1")));
    QVERIFY(!logs.at("logs").empty());
    QCOMPARE(m_sim->requests().last().rawPath, QByteArray("/docker/web%2F1/logs"));

    await(m_service->controlDockerContainer(QStringLiteral("web/1"), QStringLiteral("stop")));
    QCOMPARE(m_sim->requests().last().rawPath, QByteArray("/docker/web%2F1/stop"));
    QCOMPARE(m_sim->containerState(QStringLiteral("web/1")), QStringLiteral("exited"));

    // A name that tries to climb out of its segment stays one segment.
    const ServiceActionResult r = await(m_service->startService(QStringLiteral("../system/info?x=1")));
    QCOMPARE(m_sim->requests().last().rawPath, QByteArray("/services/..%2Fsystem%2Finfo%3Fx%3D1/start"));
    QVERIFY(m_sim->requests().last().rawQuery.isEmpty());
    QCOMPARE(r.message().value_or(QString()), QStringLiteral("Error: Exception: Service action failed: 404"));
}

void TestBrainApiHttp::nonOkStatusCarriesPrefixTwice_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("expected");
    auto twice = [](const QString& prefix, int status) {
        return QStringLiteral("Exception: %1Exception: %1%2").arg(prefix).arg(status);
    };
    QTest::newRow("system info 500") << "systemInfo" << 500 << twice("Failed to fetch system info: ", 500);
    QTest::newRow("containers 404") << "containers" << 404 << twice("Failed to fetch containers: ", 404);
    QTest::newRow("logs 500") << "logs" << 500 << twice("Failed to fetch logs: ", 500);
    QTest::newRow("container stop 404") << "stopContainer" << 404 << twice("Failed to stop container: ", 404);
    QTest::newRow("container start 204") << "startContainer" << 204 << twice("Failed to start container: ", 204);
    QTest::newRow("services 500") << "services" << 500
                                  << "Exception: Failed to fetch services: Exception: Failed to fetch services: 500";
    QTest::newRow("services 201") << "services" << 201 << twice("Failed to fetch services: ", 201);
    QTest::newRow("history 503") << "history" << 503 << twice("Failed to fetch history: ", 503);
}

void TestBrainApiHttp::nonOkStatusCarriesPrefixTwice()
{
    QFETCH(QString, op);
    QFETCH(int, status);
    QFETCH(QString, expected);
    m_sim->setFault(routeOf(op), {status, QByteArrayLiteral(R"({"detail":"x"})"), 0});
    QCOMPARE(failureOf(*m_service, op), expected);
}

void TestBrainApiHttp::badBodiesCarryPrefixOnce_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expectedStart");
    QTest::newRow("containers: an array")
        << "containers" << QByteArray("[]") << "Exception: Failed to fetch containers: TypeError: ";
    QTest::newRow("system info: not JSON")
        << "systemInfo" << QByteArray("<html>") << "Exception: Failed to fetch system info: FormatException: ";
    QTest::newRow("logs: empty body") << "logs" << QByteArray("")
                                      << "Exception: Failed to fetch logs: FormatException: ";
    QTest::newRow("services: an unlisted state")
        << "services"
        << QByteArray(
               R"({"services":[{"name":"a","displayName":"A","state":"paused","lastChecked":"2026-01-05T10:00:00"}],"timestamp":"2026-01-05T10:00:00"})")
        << "Exception: Failed to fetch services: Invalid argument(s): `paused` is not one of the supported values: "
           "running, stopped, starting, stopping, error, unknown";
    QTest::newRow("services: bad date") << "services" << QByteArray(R"({"services":[],"timestamp":"soon"})")
                                        << "Exception: Failed to fetch services: FormatException: ";
    QTest::newRow("system info: nested 100,000 deep")
        << "systemInfo" << QByteArray(R"({"x":)") + QByteArray(100000, '[') + QByteArray(100000, ']') + R"(,"y":1})"
        << "Exception: Failed to fetch system info: FormatException: ";
    QTest::newRow("services: nested in a record")
        << "services" << QByteArray(R"({"services":)") + QByteArray(100000, '[') + QByteArray(100000, ']') + "}"
        << "Exception: Failed to fetch services: FormatException: ";
    QTest::newRow("history: a missing series")
        << "history" << QByteArray(R"({"cpuUsage":[]})") << "Exception: Failed to fetch history: TypeError: ";
}

void TestBrainApiHttp::badBodiesCarryPrefixOnce()
{
    QFETCH(QString, op);
    QFETCH(QByteArray, body);
    QFETCH(QString, expectedStart);
    m_sim->setFault(routeOf(op), {200, body, 0});
    const QString text = failureOf(*m_service, op);
    QVERIFY2(text.startsWith(expectedStart), qPrintable(text));
    QCOMPARE(text.count(QStringLiteral("Failed to")), 1);
}

void TestBrainApiHttp::timeOuts_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("expected");
    QTest::newRow("system info, 5 s") << "systemInfo"
                                      << "Exception: Failed to fetch system info: TimeoutException after "
                                         "0:00:00.010000: Future not completed";
    QTest::newRow("container action, 10 s") << "stopContainer"
                                            << "Exception: Failed to stop container: TimeoutException after "
                                               "0:00:00.020000: Future not completed";
    QTest::newRow("history, 10 s") << "history"
                                   << "Exception: Failed to fetch history: TimeoutException after 0:00:00.020000: "
                                      "Future not completed";
}

void TestBrainApiHttp::timeOuts()
{
    QFETCH(QString, op);
    QFETCH(QString, expected);
    m_sim->setFault(routeOf(op), {std::nullopt, std::nullopt, 2000});
    QCOMPARE(failureOf(*m_hasty, op), expected);
}

// A hung server must not hold the client's connections: later requests still get through.
void TestBrainApiHttp::timedOutRequestsDoNotBlockLaterOnes()
{
    // Read time-outs of 250 ms; more hung requests at once than Qt opens connections to one host.
    BrainApiService service(BrainApiService::Config{kHost, m_sim->port(), 5000ms, 0.05});
    m_sim->setFault(Route::SystemInfo, {std::nullopt, std::nullopt, 10000});
    std::vector<QCoro::Task<QString>> hung;
    auto failure = [&service]() -> QCoro::Task<QString> {
        try {
            co_await service.getSystemInfo();
            co_return QString();
        } catch (const std::exception& e) {
            co_return errorText(e);
        }
    };
    for (int i = 0; i < 8; ++i)
        hung.push_back(failure());
    for (auto& task : hung)
        QVERIFY(await(std::move(task)).contains(QLatin1String("TimeoutException after 0:00:00.250000")));
    m_sim->clearFaults();
    QCOMPARE(failureOf(service, QStringLiteral("containers")), QString());
}

void TestBrainApiHttp::timeOutsNeverFireEarly_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("limitMs"); // the operation's time-out, scaled to a tenth
    QTest::newRow("system info, 5 s") << "systemInfo" << 500;
    QTest::newRow("container action, 10 s") << "stopContainer" << 1000;
    QTest::newRow("history, 10 s") << "history" << 1000;
    QTest::newRow("service action, 15 s") << "stopService" << 1500;
}

// "At most" the time-out means not before it: a request the server never answers fails at or
// after its limit. Requests started at spread-out moments meet every rounding a timer could make.
void TestBrainApiHttp::timeOutsNeverFireEarly()
{
    QFETCH(QString, op);
    QFETCH(int, limitMs);
    BrainApiService service(BrainApiService::Config{kHost, m_sim->port(), 5000ms, 0.1});
    const Route route = op == QLatin1String("stopService") ? Route::ServiceAction : routeOf(op);
    m_sim->setFault(route, {std::nullopt, std::nullopt, 0, true}); // never answered in time
    auto failure = [&]() -> QCoro::Task<QString> {
        try {
            if (op == QLatin1String("systemInfo"))
                co_await service.getSystemInfo();
            else if (op == QLatin1String("stopContainer"))
                co_await service.controlDockerContainer(QStringLiteral("3f4e2a9b7c1d"), QStringLiteral("stop"));
            else if (op == QLatin1String("history"))
                co_await service.getMetricsHistory(DateTime::local(2026, 1, 5, 9), DateTime::local(2026, 1, 5, 10));
            else
                co_return (co_await service.stopService(QStringLiteral("ollama"))).message().value_or(QString());
            co_return QString();
        } catch (const std::exception& e) {
            co_return errorText(e);
        }
    };
    constexpr int kRequests = 20;
    std::vector<std::optional<std::pair<qint64, QString>>> results(kRequests);
    auto timed = [&](int i) -> QCoro::Task<> {
        QElapsedTimer clock;
        clock.start();
        const QString text = co_await failure();
        results[std::size_t(i)] = std::pair{clock.nsecsElapsed(), text};
    };
    std::vector<QCoro::Task<>> running;
    for (int i = 0; i < kRequests; ++i)
        QTimer::singleShot(i * 7, Qt::PreciseTimer, &service, [&, i] { running.push_back(timed(i)); });
    QVERIFY(korvane::test::waitUntil(
        [&] { return std::all_of(results.begin(), results.end(), [](const auto& r) { return r.has_value(); }); },
        60000));
    for (const auto& result : results) {
        const auto& [elapsedNs, text] = *result;
        QVERIFY2(text.contains(QStringLiteral("TimeoutException after 0:00:0%1.%2")
                                   .arg(limitMs / 1000)
                                   .arg((limitMs % 1000) * 1000, 6, 10, QLatin1Char('0'))),
                 qPrintable(text));
        QVERIFY2(elapsedNs >= qint64(limitMs) * 1000000,
                 qPrintable(QStringLiteral("failed after %1 ms of %2").arg(double(elapsedNs) / 1e6).arg(limitMs)));
    }
    m_sim->releaseHeld();
}

// The answer comes in while the event loop is held past the request's deadline, so the reply's end
// and the deadline meet in one turn of the loop. The request ends once, as answered or as timed
// out, and nothing of it runs after that (QCoro 0.8's own time-out resumed the freed wait again).
// A round whose deadline passes before the server has read the request proves nothing and passes.
void TestBrainApiHttp::answerAndDeadlineInOneTurn()
{
    korvane::test::ThreadedHttpServer server(
        korvane::test::ThreadedHttpServer::jsonAnswer(R"({"hostname":"brain-pc"})"), 20);
    QVERIFY(server.port());
    BrainApiService service(BrainApiService::Config{kHost, server.port(), 5000ms, 0.05}); // reads: 250 ms
    for (int round = 0; round < 5; ++round) {
        std::optional<QString> outcome;
        auto request = [&]() -> QCoro::Task<> {
            try {
                co_await service.getSystemInfo();
                outcome = QString();
            } catch (const std::exception& e) {
                outcome = errorText(e);
            }
        };
        const int read = server.requestsRead();
        QElapsedTimer sent;
        sent.start();
        auto task = request();
        QVERIFY(korvane::test::waitUntil([&] { return server.requestsRead() > read || outcome; }));
        if (!outcome) {
            while ((server.requestsAnswered() <= read && sent.elapsed() < korvane::test::waitMs(5000)) ||
                   sent.elapsed() < 350)
                QThread::msleep(5);
            QThread::msleep(100); // the client's network thread takes the answer in meanwhile
        }
        QVERIFY(korvane::test::waitUntil([&] { return outcome.has_value(); }));
        QVERIFY2(outcome->isEmpty() ||
                     outcome->endsWith(QLatin1String("TimeoutException after 0:00:00.250000: Future not completed")),
                 qPrintable(*outcome));
        korvane::test::drainEvents(); // whatever was queued behind the end runs now
    }
}

void TestBrainApiHttp::refusedConnection()
{
    BrainApiService service(BrainApiService::Config{kHost, deadPort(), 5000ms, 0.02});
    const QString text = failureOf(service, QStringLiteral("systemInfo"));
    QCOMPARE(text, QStringLiteral("Exception: Failed to fetch system info: ClientException: Connection refused"));
    const ServiceActionResult r = await(service.stopService(QStringLiteral("ollama")));
    QVERIFY(!r.success());
    QCOMPARE(r.message().value_or(QString()), QStringLiteral("Error: ClientException: Connection refused"));
}

void TestBrainApiHttp::serviceActionNeverFails_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<QString>("message");
    QTest::newRow("restart answered 503")
        << "restart" << 503 << QByteArray("{}") << 0 << "Error: Exception: Service action failed: 503";
    QTest::newRow("start answered 204") << "start" << 204 << QByteArray() << 0
                                        << "Error: Exception: Service action failed: 204";
    QTest::newRow("stop times out after 15 s") << "stop" << 200 << QByteArray("{}") << 2000
                                               << "Error: TimeoutException after 0:00:00.030000: Future not completed";
    QTest::newRow("body not JSON") << "start" << 200 << QByteArray("ok") << 0 << "Error: FormatException: ";
    QTest::newRow("body not a result") << "start" << 200 << QByteArray(R"({"success":"yes"})") << 0
                                       << "Error: TypeError: ServiceActionResult.success";
}

void TestBrainApiHttp::serviceActionNeverFails()
{
    QFETCH(QString, action);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(int, delayMs);
    QFETCH(QString, message);
    m_sim->setFault(Route::ServiceAction, {status, body, delayMs});
    const QString name = QStringLiteral("korvane-worker");
    BrainApiService& service = delayMs > 0 ? *m_hasty : *m_service;
    const ServiceActionResult r = await(action == QLatin1String("start")  ? service.startService(name)
                                        : action == QLatin1String("stop") ? service.stopService(name)
                                                                          : service.restartService(name));
    QVERIFY(!r.success());
    QCOMPARE(r.serviceName(), name);
    QCOMPARE(r.action(), action);
    QVERIFY(!r.newStatus().has_value());
    QVERIFY2(r.message().value_or(QString()).startsWith(message), qPrintable(r.message().value_or(QString())));
}

void TestBrainApiHttp::productTimeOuts()
{
    QVERIFY(BrainApiService::kReadTimeout == 5000ms);
    QVERIFY(BrainApiService::kContainerActionTimeout == 10000ms);
    QVERIFY(BrainApiService::kHistoryTimeout == 10000ms);
    QVERIFY(BrainApiService::kServiceActionTimeout == 15000ms);
    QCOMPARE(BrainApiService::Config::defaults().timeoutScale, 1.0);
}

void TestBrainApiHttp::redirectsAreNotFollowed_data()
{
    QTest::addColumn<int>("status");
    QTest::newRow("301") << 301;
    QTest::newRow("302") << 302;
    QTest::newRow("303") << 303;
    QTest::newRow("307") << 307;
    QTest::newRow("308") << 308;
}

// A redirect is an answer with a status other than 200: it fails, and nothing else is asked for.
void TestBrainApiHttp::redirectsAreNotFollowed()
{
    QFETCH(int, status);
    RawHttpServer server;
    server.answer = QStringLiteral("HTTP/1.1 %1 Moved\r\nLocation: http://127.0.0.1:%2/docker/containers\r\n"
                                   "Content-Length: 2\r\n\r\n{}")
                        .arg(status)
                        .arg(server.port())
                        .toLatin1();
    BrainApiService service(BrainApiService::Config{kHost, server.port()});
    QCOMPARE(failureOf(service, QStringLiteral("systemInfo")),
             QStringLiteral("Exception: Failed to fetch system info: Exception: Failed to fetch system info: %1")
                 .arg(status));
    const ServiceActionResult r = await(service.restartService(QStringLiteral("ollama")));
    QCOMPARE(r.message().value_or(QString()),
             QStringLiteral("Error: Exception: Service action failed: %1").arg(status));
    QCOMPARE(server.heads.size(), 2);
    QVERIFY(server.heads[0].startsWith("GET /system/info HTTP/1.1"));
    QVERIFY(server.heads[1].startsWith("POST /services/ollama/restart HTTP/1.1"));
}

void TestBrainApiHttp::dotSegmentsNeverReachTheServer_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("failure"); // empty: the request goes out
    QTest::addColumn<QByteArray>("sentPath");
    const QString refused = QStringLiteral("Invalid argument(s): \"%1\" cannot be sent as a path segment");
    QTest::newRow("logs of ..") << "logs"
                                << ".."
                                << "Exception: Failed to fetch logs: " + refused.arg("..") << QByteArray();
    QTest::newRow("logs of .") << "logs"
                               << "."
                               << "Exception: Failed to fetch logs: " + refused.arg(".") << QByteArray();
    QTest::newRow("container action on ..")
        << "containerAction"
        << ".."
        << "Exception: Failed to stop container: " + refused.arg("..") << QByteArray();
    QTest::newRow("service action on ..") << "serviceAction"
                                          << ".."
                                          << "Error: " + refused.arg("..") << QByteArray();
    QTest::newRow("service action on .") << "serviceAction"
                                         << "."
                                         << "Error: " + refused.arg(".") << QByteArray();
    // Dots beside other characters are an ordinary segment.
    QTest::newRow("logs of ...") << "logs"
                                 << "..." << QString() << QByteArray("/docker/.../logs");
    QTest::newRow("logs of .env") << "logs"
                                  << ".env" << QString() << QByteArray("/docker/.env/logs");
    QTest::newRow("service action on ../x") << "serviceAction"
                                            << "../x" << QString() << QByteArray("/services/..%2Fx/start");
}

void TestBrainApiHttp::dotSegmentsNeverReachTheServer()
{
    QFETCH(QString, op);
    QFETCH(QString, name);
    QFETCH(QString, failure);
    QFETCH(QByteArray, sentPath);
    QString got;
    if (op == QLatin1String("serviceAction")) {
        const ServiceActionResult r = await(m_service->startService(name));
        got = r.success() ? QString() : r.message().value_or(QString());
    } else {
        try {
            if (op == QLatin1String("logs"))
                await(m_service->getDockerLogs(name));
            else
                await(m_service->controlDockerContainer(name, QStringLiteral("stop")));
        } catch (const std::exception& e) {
            got = errorText(e);
        }
    }
    if (sentPath.isEmpty()) {
        QCOMPARE(got, failure);
        QVERIFY(m_sim->requests().isEmpty());
    } else {
        QCOMPARE(m_sim->requests().size(), 1);
        QCOMPARE(m_sim->requests().first().rawPath, sentPath);
    }
}

// Besides the service actions' Content-Type, only what Qt always sends goes out, and compression
// is switched off.
void TestBrainApiHttp::requestsCarryNoHeadersOfTheirOwn()
{
    for (const QString& op : {QStringLiteral("systemInfo"), QStringLiteral("containers"), QStringLiteral("logs"),
                              QStringLiteral("stopContainer"), QStringLiteral("services"), QStringLiteral("history")})
        failureOf(*m_service, op);
    await(m_service->restartService(QStringLiteral("ollama")));
    QCOMPARE(m_sim->requests().size(), 7);
    const QList<QByteArray> alwaysSent{"host", "connection", "accept-encoding", "accept-language", "user-agent"};
    for (const auto& r : m_sim->requests()) {
        QList<QByteArray> allowed = alwaysSent;
        if (r.method == "POST")
            allowed << "content-length";
        if (r.route == Route::ServiceAction)
            allowed << "content-type";
        for (const auto& [name, value] : r.headers)
            QVERIFY2(allowed.contains(name.toLower()), name.constData());
        QCOMPARE(r.header("Accept-Encoding"), QByteArray("identity"));
    }
}

void TestBrainApiHttp::oversizedAnswersAreAborted_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("announced over the cap, the rest held back")
        << QByteArray(
               "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 1073741824\r\n\r\n{\"x\":\"") +
               QByteArray(1024, 'x');
    QTest::newRow("no length, sent past the cap") << [] {
        const QByteArray head =
            "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n{\"x\":\"";
        return padded(head, head.size() + BrainApiService::kMaxMessageBytes + 64 * 1024, 'x');
    }();
}

// The product's cap and time-outs: the answer fails at once with the size error, long before
// the time-out, and the rest is never waited for.
void TestBrainApiHttp::oversizedAnswersAreAborted()
{
    QFETCH(QByteArray, answer);
    RawHttpServer server;
    server.answer = answer;
    BrainApiService service(BrainApiService::Config{kHost, server.port()});
    const QString tooLarge = QStringLiteral("ClientException: Answer larger than 16777216 bytes");
    QCOMPARE(failureOf(service, QStringLiteral("systemInfo")),
             QStringLiteral("Exception: Failed to fetch system info: ") + tooLarge);
    const ServiceActionResult r = await(service.restartService(QStringLiteral("ollama")));
    QCOMPARE(r.message().value_or(QString()), QStringLiteral("Error: ") + tooLarge);
}

void TestBrainApiHttp::answerAtTheCapIsRead()
{
    const QByteArray body =
        padded(R"({"hostname":"brain-pc","pad":")", BrainApiService::kMaxMessageBytes, 'p', QByteArrayLiteral("\"}"));
    QCOMPARE(body.size(), BrainApiService::kMaxMessageBytes);
    m_sim->setFault(Route::SystemInfo, {200, body, 0});
    const Json info = await(m_service->getSystemInfo());
    QCOMPARE(info.at("hostname").get<std::string>(), std::string("brain-pc"));
}

QTEST_GUILESS_MAIN(TestBrainApiHttp)
#include "brain_api_http_test.moc"
