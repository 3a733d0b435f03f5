/*
 * Runs the Brain PC providers against one in-process simulator, started once for the whole run,
 * and a fake ssh put at the front of PATH. Each case builds its own ProviderContainer with
 * overrides: the service pointed at the simulator, or a connector read from a file in a temporary
 * directory. It then subscribes as a page would, waits until the provider stops loading, and
 * checks both the provider's state and the requests the simulator recorded. init clears the
 * simulator's faults and recorded requests and saves PATH, and cleanup restores it, so request
 * counts and environment belong to one case. Cases cover provider lifetimes, the metrics stream,
 * power control, containers and logs, service actions, and the per-range history cache.
 */
#include "admin/features/brain_pc/providers/brain_pc_providers.h"

#include "tests/admin/features/brain_pc/brain_pc_test_fixture.h"
#include "tests/support/test_env.h"

#include <QCoroSignal>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <optional>

using namespace korvane;
using Route = sim::BrainPcSimulator::Route;

namespace {

// Holds a configuration load back until the test opens it.
class Gate : public QObject {
    Q_OBJECT
signals:
    // The gated connector override awaits this signal through qCoro, so the connector stays
    // loading until the test emits it.
    void opened();
};

// The connector's JSON under a "brain_pc" object: every field is fixed except the MAC address and
// the broadcast IP, which the power cases vary (a dash-separated MAC, for one).
QByteArray configText(const QString& mac, const QString& broadcastIp)
{
    Json root = {{"brain_pc",
                  {{"host", "127.0.0.1"},
                   {"port", 22},
                   {"username", "admin"},
                   {"ssh_key_path", "~/.ssh/id_ed25519"},
                   {"api_port", 8080},
                   {"api_protocol", "http"},
                   {"connection_timeout", 10},
                   {"retry_attempts", 3},
                   {"retry_delay", 5},
                   {"mac_address", mac.toStdString()},
                   {"broadcast_ip", broadcastIp.toStdString()}}}};
    return QByteArray::fromStdString(root.dump());
}

// Holds the value the variable had at construction and writes it back with qputenv on destruction,
// whether or not the variable was set then; here it guards PATH only.
class EnvGuard {
public:
    explicit EnvGuard(const char* name) : m_name(name), m_value(qgetenv(name)) {}
    ~EnvGuard() { qputenv(m_name, m_value); }

private:
    const char* m_name;
    QByteArray m_value;
};

} // namespace

class BrainPcProvidersTest : public QObject {
    Q_OBJECT

private:
    // Shared by all cases and started once in initTestCase; per-case state is reset in init
    // instead of restarting it.
    std::unique_ptr<sim::BrainPcSimulator> m_sim;
    // Holds the connector files and the cwd folder for the whole run.
    QTemporaryDir m_dir;
    // Created in init and reset in cleanup, so PATH returns to its saved value after every case.
    std::unique_ptr<EnvGuard> m_path;

    // Counts the recorded requests on one route since the last clearRequests, which init calls for
    // each case. For example, one load and one invalidation of the containers give 2.
    int requestsTo(Route route) const
    {
        int n = 0;
        for (const auto& r : m_sim->requests())
            n += r.route == route ? 1 : 0;
        return n;
    }

    // The service against the simulator, disposed with the container as in the product.
    state::Override simulatedService() const { return test::simulatedService(m_sim->port()); }

    // The connector loaded from a file of this test (an empty text: no file anywhere).
    state::Override connectorFrom(const QByteArray& contents) const
    {
        // The file is removed first so a file from an earlier case never stays behind. With empty
        // contents no file is written, which is how the missing-config case is made.
        const QString asset = m_dir.filePath(QStringLiteral("brain_pc_config.json"));
        QFile::remove(asset);
        if (!contents.isEmpty()) {
            QFile f(asset);
            f.open(QIODevice::WriteOnly);
            f.write(contents);
        }
        // The cwd folder is made once in initTestCase, because this helper does not create it.
        const QString cwd = m_dir.filePath(QStringLiteral("cwd"));
        // The lambda captures both paths by value, so the file is read when the provider builds,
        // not when the override is made.
        return brainPCConnectorProvider.overrideWith(
            [asset, cwd](state::Ref) { return BrainPCConnector::loadFrom(asset, cwd); });
    }

    // Waits up to 8000 ms for the provider to leave loading, then reads it again. The wait's own
    // result is not checked, so callers test hasValue or hasError on what comes back.
    template <class P> static auto waitForResult(state::ProviderContainer& c, const P& provider)
    {
        test::waitUntil([&] { return !c.read(provider).isLoading(); }, 8000);
        return c.read(provider);
    }

private slots:
    // One simulator serves every case; its port feeds simulatedService.
    void initTestCase()
    {
        m_sim = std::make_unique<sim::BrainPcSimulator>();
        // A frame interval of 0 is set, and the stream case sends its frame with pushFrameNow.
        m_sim->setFrameInterval(0);
        // A zero result from start() fails the whole run before any case.
        QVERIFY(m_sim->start() != 0);
        QVERIFY(m_dir.isValid());
        QDir().mkpath(m_dir.filePath(QStringLiteral("cwd")));
    }

    void init()
    {
        m_sim->clearFaults();
        m_sim->clearRequests();
        m_path = std::make_unique<EnvGuard>("PATH");
        // Prepends KORVANE_FAKE_SSH_DIR, so the connector's ssh runs find the fake first.
        qputenv("PATH", QByteArray(KORVANE_FAKE_SSH_DIR) + ':' + qgetenv("PATH"));
        // Unset so that a log or stdout setting from an earlier case does not reach the fake ssh
        // in this one.
        qunsetenv("FAKE_SSH_LOG");
        qunsetenv("FAKE_SSH_STDOUT");
    }

    void cleanup()
    {
        // PATH is restored before the next case prepends the directory again, so it does not grow
        // with each case.
        m_path.reset();
        // The services are deleted later; the last case's would otherwise outlive the run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // ------------------------------------------------------------------ lifetimes

    // (A history window is kept by count instead: historyKeepsTheNewestWindows.)
    void noProviderIsDroppedWithoutWatchers()
    {
        // Every provider of the page. dockerLogsProvider("x") stands for its whole family, and
        // name() becomes the failure message.
        const std::vector<const state::ProviderBase*> all{
            &brainApiServiceProvider, &brainConnectionStateProvider, &brainMetricsStreamProvider,
            &systemInfoProvider,      &selectedBrainTabProvider,     &brainPCConnectorProvider,
            &powerControlProvider,    &dockerContainersProvider,     &dockerLogsProvider(QStringLiteral("x")),
            &servicesStatusProvider,  &serviceActionProvider};
        for (const auto* p : all)
            QVERIFY2(!p->isAutoDispose(), p->name());
    }

    // Leaving the page (every watcher gone) keeps the answers: coming back asks the server nothing.
    void answersSurviveTheirWatchers()
    {
        // The page's subscriptions live only inside the inner block, so every watcher is gone at
        // its closing brace.
        state::ProviderContainer c({simulatedService()});
        const BrainDateTimeRange range(DateTime::now().addSeconds(-3600), DateTime::now());
        {
            std::vector<state::ProviderSubscription> page;
            page.push_back(c.subscribe(systemInfoProvider, [] {}));
            page.push_back(c.subscribe(servicesStatusProvider, [] {}));
            page.push_back(c.subscribe(dockerContainersProvider, [] {}));
            page.push_back(c.subscribe(dockerLogsProvider(QStringLiteral("5b0d9e7716aa")), [] {}));
            page.push_back(c.subscribe(metricsHistoryProvider(range), [] {}));
            QVERIFY(waitForResult(c, systemInfoProvider).hasValue());
            QVERIFY(waitForResult(c, servicesStatusProvider).hasValue());
            QVERIFY(waitForResult(c, dockerContainersProvider).hasValue());
            QVERIFY(waitForResult(c, dockerLogsProvider(QStringLiteral("5b0d9e7716aa"))).hasValue());
            QVERIFY(waitForResult(c, metricsHistoryProvider(range)).hasValue());
        }
        // Lets any disposal queued by the dropped subscriptions run before the reads below.
        test::drainEvents(20);
        // Clearing here means any request seen afterwards was caused by the reads below.
        m_sim->clearRequests();

        // Taken before the reads so its identity can be compared with a later read.
        const auto services = c.readNotifier(serviceActionProvider);
        QVERIFY(c.read(systemInfoProvider).hasValue());
        QCOMPARE(QString::fromStdString(c.read(systemInfoProvider).value().at("hostname").get<std::string>()),
                 QStringLiteral("brain-pc"));
        QCOMPARE(c.read(servicesStatusProvider).value().services().size(), 6);
        QCOMPARE(c.read(dockerContainersProvider).value().size(), 4);
        QVERIFY(c.read(dockerLogsProvider(QStringLiteral("5b0d9e7716aa"))).hasValue());
        QVERIFY(c.read(metricsHistoryProvider(range)).hasValue());
        test::drainEvents(20);
        // No request at all: each answer came from the container.
        QVERIFY(m_sim->requests().isEmpty());
        // Every provider here keeps the one service.
        QCOMPARE(c.read(brainApiServiceProvider).get(), c.read(brainApiServiceProvider).get());
        // The same notifier object means serviceActionProvider was not rebuilt by the reads.
        QVERIFY(services == c.readNotifier(serviceActionProvider));
    }

    // The shared_ptr keeps the service object alive past the container, so its disposed flag can
    // still be read afterwards.
    void theServiceIsDisposedWithTheContainer()
    {
        std::shared_ptr<BrainApiService> service;
        {
            // The default container uses the product's provider; nothing here talks to a server.
            state::ProviderContainer c; // the product's own provider; nothing is connected
            service = c.read(brainApiServiceProvider);
            // The base URL is the http scheme, the service's host and port 8080.
            QCOMPARE(service->baseUrl(), QStringLiteral("http://") + service->host() + QStringLiteral(":8080"));
            test::drainEvents();
            QVERIFY(!service->isDisposed());
        }
        // Disposal happens when the container is destroyed, not when it is merely no longer read.
        QVERIFY(service->isDisposed());
    }

    void selectedTabStartsAtZeroAndKeepsItsValue()
    {
        state::ProviderContainer c;
        QCOMPARE(c.read(selectedBrainTabProvider), 0);
        // The change is checked after draining events, and the value then holds the last state
        // set.
        c.readNotifier(selectedBrainTabProvider)->setState(3);
        test::drainEvents();
        QCOMPARE(c.read(selectedBrainTabProvider), 3);
    }

    // ------------------------------------------------------------------ streams

    void metricsStreamConnectsOnEachBuild()
    {
        // A new container per case gives a fresh stream connection.
        state::ProviderContainer c({simulatedService()});
        auto states = c.subscribe(brainConnectionStateProvider, [] {});
        // The connection state is still loading before the stream is subscribed, since nothing has
        // driven it yet.
        QVERIFY(c.read(brainConnectionStateProvider).isLoading()); // nothing has changed yet
        auto metrics = c.subscribe(brainMetricsStreamProvider, [] {});
        QVERIFY(c.read(brainMetricsStreamProvider).isLoading());
        // Connected once the server has answered the handshake, not before.
        QVERIFY(c.read(brainConnectionStateProvider).value() == BrainConnectionState::connecting);
        QVERIFY(test::waitUntil([&] {
            return m_sim->clientCount() == 1 &&
                   c.read(brainConnectionStateProvider).value() == BrainConnectionState::connected;
        }));

        // Sends one frame at once instead of waiting on the interval.
        m_sim->pushFrameNow();
        QVERIFY(test::waitUntil([&] { return c.read(brainMetricsStreamProvider).hasValue(); }));
        QCOMPARE(c.read(brainMetricsStreamProvider).value().cpu().model(), QStringLiteral("AMD Ryzen 7 5700X"));

        // The accepted-connection count is kept so that the reconnect caused by invalidation can
        // be counted.
        const int accepted = m_sim->connectionsAccepted();
        c.invalidate(brainMetricsStreamProvider);
        // Invalidation keeps the previous value readable while the new build starts.
        QVERIFY(c.read(brainMetricsStreamProvider).hasValue()); // the last sample stays on show
        // One more accepted connection: the rebuild opened a new socket.
        QVERIFY(test::waitUntil([&] { return m_sim->connectionsAccepted() == accepted + 1; }));
        // The count going back to one client shows the old connection was closed.
        QVERIFY(test::waitUntil([&] { return m_sim->clientCount() == 1; }));
    }

    // ------------------------------------------------------------------ power control

    void powerOperationsWaitForTheConnector()
    {
        // Declared before the container, so it outlives the container that holds a raw pointer to
        // it.
        Gate gate;
        const QByteArray config = configText(QStringLiteral("00:11:22:33:44:55"), QStringLiteral("127.0.0.1"));
        const QString asset = m_dir.filePath(QStringLiteral("gated.json"));
        {
            QFile f(asset);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(config);
        }
        const QString cwd = m_dir.filePath(QStringLiteral("cwd"));
        // A raw pointer is captured because QObjects cannot be copied into the override.
        Gate* g = &gate;
        state::ProviderContainer c(
            {brainPCConnectorProvider.overrideWith([g, asset, cwd](state::Ref) -> QCoro::Task<BrainPCConnector> {
                co_await qCoro(g, &Gate::opened);
                co_return co_await BrainPCConnector::loadFrom(asset, cwd);
            })});
        auto sub = c.subscribe(powerControlProvider, [] {});

        // This notifier is built while the connector is still waiting on the gate.
        auto early = c.readNotifier(powerControlProvider);
        QVERIFY(!early->connector());
        QVERIFY(c.read(powerControlProvider).hasValue());
        QCOMPARE(c.read(powerControlProvider).value(), std::nullopt);
        // Calling wakeUp with no connector fails at once with an error state; nothing is sent.
        early->wakeUp();
        QCOMPARE(c.read(powerControlProvider).errorText(), QStringLiteral("Brain PC connector not ready"));

        // Opening the gate lets the connector load finish.
        emit gate.opened();
        QVERIFY(test::waitUntil([&] { return c.readNotifier(powerControlProvider)->connector().has_value(); }));
        auto loaded = c.readNotifier(powerControlProvider);
        // A loaded connector rebuilds power control as a new notifier, which is why the earlier
        // error is gone.
        QVERIFY(loaded != early);
        // A new notifier starts afresh, without the earlier failure.
        QVERIFY(c.read(powerControlProvider).hasValue());
        QCOMPARE(c.read(powerControlProvider).value(), std::nullopt);
        QCOMPARE(loaded->connector()->config().macAddress(), QStringLiteral("00:11:22:33:44:55"));
    }

    void missingConfigMakesEveryOperationFail()
    {
        // An empty text means no config file exists, so the connector load ends in an error.
        state::ProviderContainer c({connectorFrom({})});
        auto sub = c.subscribe(powerControlProvider, [] {});
        QVERIFY(waitForResult(c, brainPCConnectorProvider).hasError());
        // The error text starts with the fixed message; the tried paths that follow it vary and
        // are not compared.
        QVERIFY(c.read(brainPCConnectorProvider)
                    .errorText()
                    .startsWith(QStringLiteral("Exception: Brain PC config not found. Tried assets and: ")));
        auto n = c.readNotifier(powerControlProvider);
        QVERIFY(!n->connector());
        // Two rounds show that repeated calls fail the same way each time, and that clearMessage
        // returns the state to a value in between.
        for (int round = 0; round < 2; ++round) {
            n->shutdown();
            QCOMPARE(c.read(powerControlProvider).errorText(), QStringLiteral("Brain PC connector not ready"));
            n->clearMessage();
            QVERIFY(c.read(powerControlProvider).hasValue());
            n->reboot();
            QCOMPARE(c.read(powerControlProvider).errorText(), QStringLiteral("Brain PC connector not ready"));
            n->wakeUp();
            QCOMPARE(c.read(powerControlProvider).errorText(), QStringLiteral("Brain PC connector not ready"));
            test::drainEvents();
        }
        // The same notifier throughout: a failed connector load is not retried by these calls.
        QVERIFY(c.readNotifier(powerControlProvider) == n); // nothing retries the load
    }

    // Each row gives the fake ssh's exit code and stderr and the expected message or error text.
    // Exit 255 with a reset after the "Authenticated to" line still counts as rebooting, while a
    // reset during key exchange is reported as a failure.
    void powerOperations_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("mac");
        QTest::addColumn<int>("sshExit");
        QTest::addColumn<QByteArray>("sshStderr");
        QTest::addColumn<QString>("message"); // the data message, or empty
        QTest::addColumn<QString>("failure"); // the error's text form, or empty
        const QString mac = QStringLiteral("00:11:22:33:44:55");
        QTest::newRow("reboot") << "reboot" << mac << 0 << QByteArray() << "Brain PC rebooting..."
                                << "";
        QTest::newRow("reboot, link reset by the machine going down")
            << "reboot" << mac << 255
            << QByteArray(
                   "Authenticated to 127.0.0.1 ([127.0.0.1]:22) using \"publickey\".\nConnection reset by peer\n")
            << "Brain PC rebooting..."
            << "";
        QTest::newRow("reboot, reset before ssh signed in")
            << "reboot" << mac << 255 << QByteArray("kex_exchange_identification: read: Connection reset by peer\n")
            << ""
            << "Exception: Remote command failed: kex_exchange_identification: read: Connection reset by peer\n";
        QTest::newRow("shutdown") << "shutdown" << mac << 0 << QByteArray() << "Brain PC shutting down..."
                                  << "";
        QTest::newRow("shutdown, key refused")
            << "shutdown" << mac << 255 << QByteArray("admin@127.0.0.1: Permission denied (publickey).") << ""
            << "Exception: Remote command failed: admin@127.0.0.1: Permission denied (publickey).";
        // Wake-up rows never run ssh: a colon-separated MAC gives the sent message, and the
        // dash-separated one gives "Failed to send WoL packet".
        QTest::newRow("wake-up sent") << "wakeUp" << mac << 0 << QByteArray()
                                      << "Wake-on-LAN magic packet sent! Brain PC starting..."
                                      << "";
        QTest::newRow("wake-up not sent") << "wakeUp"
                                          << "AA-BB-CC-DD-EE-FF" << 0 << QByteArray() << ""
                                          << "Failed to send WoL packet";
    }

    void powerOperations()
    {
        QFETCH(QString, operation);
        QFETCH(QString, mac);
        QFETCH(int, sshExit);
        QFETCH(QByteArray, sshStderr);
        QFETCH(QString, message);
        QFETCH(QString, failure);
        // Picked up by the fake ssh found through PATH.
        qputenv("FAKE_SSH_EXIT", QByteArray::number(sshExit));
        qputenv("FAKE_SSH_STDERR", sshStderr);

        // The wake-up packet goes to 127.0.0.1 on the standard port: it stays on loopback.
        state::ProviderContainer c({connectorFrom(configText(mac, QStringLiteral("127.0.0.1")))});
        // Counts the subscriber's callbacks, to show changes reach watchers and not just reads.
        int changes = 0;
        auto sub = c.subscribe(powerControlProvider, [&] { ++changes; });
        // The operation runs only once the connector has loaded from the file.
        QVERIFY(waitForResult(c, brainPCConnectorProvider).hasValue());
        auto n = c.readNotifier(powerControlProvider);
        QVERIFY(n->connector().has_value());

        if (operation == QLatin1String("reboot"))
            n->reboot();
        else if (operation == QLatin1String("shutdown"))
            n->shutdown();
        else
            n->wakeUp();
        // Only the ssh operations are checked for loading straight after the call; the wake-up is
        // not.
        if (operation != QLatin1String("wakeUp")) // the ssh run is still going
            QVERIFY(c.read(powerControlProvider).isLoading());
        QVERIFY(test::waitUntil([&] { return !c.read(powerControlProvider).isLoading(); }));

        const auto state = c.read(powerControlProvider);
        if (failure.isEmpty()) {
            QVERIFY2(state.hasValue(), qPrintable(state.errorText()));
            QCOMPARE(state.value(), std::optional<QString>(message));
        } else {
            QVERIFY(state.hasError());
            QCOMPARE(state.errorText(), failure);
        }
        // Clearing returns the state to a value of nullopt after both a success and a failure.
        n->clearMessage();
        QVERIFY(c.read(powerControlProvider).hasValue());
        QCOMPARE(c.read(powerControlProvider).value(), std::nullopt);
        QVERIFY(test::waitUntil([&] { return changes > 0; }));
    }

    // ------------------------------------------------------------------ containers

    void containersLoadAndReloadOnInvalidation()
    {
        // A fresh container per case, so the container list is fetched anew.
        state::ProviderContainer c({simulatedService()});
        auto sub = c.subscribe(dockerContainersProvider, [] {});
        QVERIFY(c.read(dockerContainersProvider).isLoading());
        const auto first = waitForResult(c, dockerContainersProvider);
        QVERIFY2(first.hasValue(), qPrintable(first.errorText()));
        QStringList ids;
        for (const auto& container : first.value())
            ids << container.id();
        // The order is the simulator's list order, kept as received.
        QCOMPARE(ids, (QStringList{"3f4e2a9b7c1d", "a81c44d0e5f2", "5b0d9e7716aa", "c2f7e13b9d04"}));
        QCOMPARE(first.value().at(2).state(), QStringLiteral("running"));

        auto n = c.readNotifier(dockerContainersProvider);
        bool done = false;
        // The notifier and flag are passed as parameters instead of captures, because this
        // coroutine lambda is a temporary that dies at the end of the statement while the
        // coroutine may still be suspended.
        [](auto n, bool* done) -> QCoro::Task<> {
            co_await n->controlContainer(QStringLiteral("5b0d9e7716aa"), QStringLiteral("stop"));
            *done = true;
        }(n, &done);
        QVERIFY(test::waitUntil([&] { return done; }));
        // A container action does not change the list already held; only a reload does.
        QCOMPARE(c.read(dockerContainersProvider).value().at(2).state(), QStringLiteral("running")); // unchanged

        c.invalidate(dockerContainersProvider);
        // Invalidation here shows loading again, unlike the stream and history, which keep their
        // value.
        QVERIFY(c.read(dockerContainersProvider).isLoading()); // a new notifier, loading
        QVERIFY(c.readNotifier(dockerContainersProvider) != n);
        const auto second = waitForResult(c, dockerContainersProvider);
        QVERIFY(second.hasValue());
        // After reload, the third container's state matches what the simulator now holds for it.
        QCOMPARE(second.value().at(2).state(), m_sim->containerState(QStringLiteral("5b0d9e7716aa")));
        QVERIFY(second.value().at(2).state() != QLatin1String("running"));
        // One request for the first load and one for the reload; the action did not trigger a list
        // fetch.
        QCOMPARE(requestsTo(Route::Containers), 2);
    }

    // A 500 gives the doubled "Failed to fetch containers" text with the status. Each malformed
    // body, from a missing member to an element without an image, gives an error starting with
    // "TypeError: ".
    void containerListErrors_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("status 500")
            << 500 << QByteArray("{}")
            << "Exception: Failed to fetch containers: Exception: Failed to fetch containers: 500";
        QTest::newRow("no containers member") << 200 << QByteArray(R"({"items": []})") << "TypeError: ";
        QTest::newRow("containers not a list") << 200 << QByteArray(R"({"containers": {}})") << "TypeError: ";
        QTest::newRow("element not an object") << 200 << QByteArray(R"({"containers": ["redis"]})") << "TypeError: ";
        QTest::newRow("element without image")
            << 200 << QByteArray(R"({"containers": [{"id":"1","name":"n","state":"running","status":"Up"}]})")
            << "TypeError: ";
    }

    void containerListErrors()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, prefix);
        // The fault makes the simulator answer the containers route with this status and body.
        m_sim->setFault(Route::Containers, {status, body, 0});
        state::ProviderContainer c({simulatedService()});
        auto sub = c.subscribe(dockerContainersProvider, [] {});
        const auto result = waitForResult(c, dockerContainersProvider);
        QVERIFY(result.hasError());
        QVERIFY2(result.errorText().startsWith(prefix), qPrintable(result.errorText()));
    }

    void containerActionFailureReachesTheCaller()
    {
        // Every container action answers 404, while the list itself still loads.
        m_sim->setFault(Route::ContainerAction, {404, QByteArray("{}"), 0});
        state::ProviderContainer c({simulatedService()});
        auto sub = c.subscribe(dockerContainersProvider, [] {});
        QVERIFY(waitForResult(c, dockerContainersProvider).hasValue());
        QString failure;
        bool done = false;
        // The same temporary-coroutine pattern as above. The exception is caught inside so its
        // text can be compared after the wait.
        [](auto n, QString* failure, bool* done) -> QCoro::Task<> {
            try {
                co_await n->controlContainer(QStringLiteral("5b0d9e7716aa"), QStringLiteral("stop"));
            } catch (...) {
                *failure = errorText(std::current_exception());
            }
            *done = true;
        }(c.readNotifier(dockerContainersProvider), &failure, &done);
        QVERIFY(test::waitUntil([&] { return done; }));
        QCOMPARE(failure,
                 QStringLiteral("Exception: Failed to stop container: Exception: Failed to stop container: 404"));
        // A failed action leaves the loaded list in place.
        QVERIFY(c.read(dockerContainersProvider).hasValue());
    }

    void logsAreFetchedOncePerContainer()
    {
        state::ProviderContainer c({simulatedService()});
        const QString id = QStringLiteral("5b0d9e7716aa");
        // The first watcher of this log family member triggers the one fetch.
        auto first = c.subscribe(dockerLogsProvider(id), [] {});
        const auto logs = waitForResult(c, dockerLogsProvider(id));
        QVERIFY2(logs.hasValue(), qPrintable(logs.errorText()));
        QVERIFY(logs.value().first().contains(QStringLiteral("Starting redis")));
        // A separately built QString key reaches the same provider, so the second watcher adds no
        // request.
        auto second = c.subscribe(dockerLogsProvider(QString(id)), [] {});
        QVERIFY(c.read(dockerLogsProvider(QString(id))).hasValue());
        test::drainEvents(20);
        // Exactly one logs request for the two watchers.
        QCOMPARE(requestsTo(Route::ContainerLogs), 1);

        // A log list with a number in it makes the fetch fail with a type error.
        m_sim->setFault(Route::ContainerLogs, {200, QByteArray(R"({"logs": ["ok", 7]})"), 0});
        auto other = c.subscribe(dockerLogsProvider(QStringLiteral("a81c44d0e5f2")), [] {});
        const auto bad = waitForResult(c, dockerLogsProvider(QStringLiteral("a81c44d0e5f2")));
        QVERIFY(bad.errorText().startsWith(QStringLiteral("TypeError: ")));
    }

    // ------------------------------------------------------------------ services

    void serviceActionStates_data()
    {
        // The failing row expects a result with success false, not an error state, carrying a
        // message that starts with the prefix.
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("faultStatus"); // 0: none
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("messagePrefix");
        QTest::newRow("start") << "start" << 0 << true << "";
        QTest::newRow("restart") << "restart" << 0 << true << "";
        QTest::newRow("stop, status 500") << "stop" << 500 << false << "Error: Exception: Service action failed: 500";
    }

    void serviceActionStates()
    {
        QFETCH(QString, action);
        QFETCH(int, faultStatus);
        QFETCH(bool, success);
        QFETCH(QString, messagePrefix);
        // Only the stop row sets a fault; the others use the simulator's normal answer.
        if (faultStatus)
            m_sim->setFault(Route::ServiceAction, {faultStatus, QByteArray("{}"), 0});
        state::ProviderContainer c({simulatedService()});
        auto sub = c.subscribe(serviceActionProvider, [] {});
        // Before any action the state is a value of nullopt.
        QVERIFY(c.read(serviceActionProvider).hasValue());
        QCOMPARE(c.read(serviceActionProvider).value(), std::nullopt);

        auto n = c.readNotifier(serviceActionProvider);
        const QString name = QStringLiteral("redis-server");
        if (action == QLatin1String("start"))
            n->startService(name);
        else if (action == QLatin1String("stop"))
            n->stopService(name);
        else
            n->restartService(name);
        // The action is asynchronous: loading right after the call.
        QVERIFY(c.read(serviceActionProvider).isLoading());
        QVERIFY(test::waitUntil([&] { return !c.read(serviceActionProvider).isLoading(); }));

        const auto state = c.read(serviceActionProvider);
        // Both success and failure end as a value holding a result.
        QVERIFY2(state.hasValue() && state.value().has_value(), qPrintable(state.errorText()));
        const ServiceActionResult& result = *state.value();
        QCOMPARE(result.success(), success);
        QCOMPARE(result.serviceName(), name);
        QCOMPARE(result.action(), action);
        if (!messagePrefix.isEmpty())
            QVERIFY(result.message().value_or(QString()).startsWith(messagePrefix));
        // One request per action; nothing retries.
        QCOMPARE(requestsTo(Route::ServiceAction), 1);
    }

    // ------------------------------------------------------------------ history

    void rangesCompareByValue()
    {
        const DateTime start = DateTime::local(2026, 1, 5, 9);
        const DateTime end = DateTime::local(2026, 1, 5, 10);
        const BrainDateTimeRange a(start, end);
        // The endpoints are rebuilt from microseconds, so equality must go by value and not by
        // object identity.
        const BrainDateTimeRange b(DateTime::fromMicrosecondsSinceEpoch(start.microsecondsSinceEpoch()),
                                   DateTime::fromMicrosecondsSinceEpoch(end.microsecondsSinceEpoch()));
        QVERIFY(a == b);
        // Equal ranges hash equally, which lets them act as one provider key.
        QCOMPARE(std::hash<BrainDateTimeRange>()(a), std::hash<BrainDateTimeRange>()(b));
        QVERIFY(a != BrainDateTimeRange(start, end.addMicroseconds(1)));
        // The same instant with a UTC flag is a different key.
        QVERIFY(a != BrainDateTimeRange(start.toUtc(), end)); // same instant, other zone flag
        // Swapping start and end makes another range.
        QVERIFY(a != BrainDateTimeRange(end, start));
    }

    // Every visit and range choice is a new window: the container keeps the newest few answers,
    // also without watchers, and lets older ones go once nothing shows them.
    void historyKeepsTheNewestWindows()
    {
        state::ProviderContainer c({simulatedService()});
        const DateTime end = DateTime::now();
        const DateTime start = end.addSeconds(-3600);
        // K kept windows plus 12 more, so the cache must drop at least 12.
        const int asked = int(kKeptHistoryWindows) + 12;
        QList<BrainDateTimeRange> windows;
        std::optional<state::ProviderSubscription> stillShown; // the first window stays on show
        for (int i = 0; i < asked; ++i) {
            // Each window's end is one microsecond later than the last, so every window is a
            // distinct key.
            windows << BrainDateTimeRange(start, end.addMicroseconds(i));
            auto shown = c.subscribe(metricsHistoryProvider(windows.last()), [] {});
            QVERIFY(waitForResult(c, metricsHistoryProvider(windows.last())).hasValue());
            // Only the first subscription is moved out; every other one is destroyed at the end of
            // its loop turn.
            if (i == 0)
                stillShown = std::move(shown);
        } // every other window's watcher goes, as a page does
        test::drainEvents(20);
        // One request per window; none was shared.
        QCOMPARE(requestsTo(Route::History), asked);

        int kept = 0;
        for (int i = 0; i < asked; ++i)
            kept += c.exists(metricsHistoryProvider(windows[i])) ? 1 : 0;
        // The newest K windows plus the first one, which is still watched.
        QCOMPARE(kept, int(kKeptHistoryWindows) + 1);
        // Starting at asked minus K covers exactly the newest K windows.
        for (int i = asked - int(kKeptHistoryWindows); i < asked; ++i)
            QVERIFY(c.read(metricsHistoryProvider(windows[i])).hasValue());
        QVERIFY(c.read(metricsHistoryProvider(windows.first())).hasValue());
        test::drainEvents(20);
        // Reading the kept windows asks the server nothing.
        QCOMPARE(requestsTo(Route::History), asked); // the kept ones answer from the cache

        // Once it is no longer shown, the old window goes too.
        stillShown.reset();
        test::drainEvents(20);
        // Once unwatched, the first window is outside the newest K and is dropped.
        QVERIFY(!c.exists(metricsHistoryProvider(windows.first())));
    }

    void historyIsCachedPerRange()
    {
        state::ProviderContainer c({simulatedService()});
        const DateTime end = DateTime::now();
        const DateTime start = end.addSeconds(-3600);
        auto first = c.subscribe(metricsHistoryProvider(BrainDateTimeRange(start, end)), [] {});
        const auto history = waitForResult(c, metricsHistoryProvider(BrainDateTimeRange(start, end)));
        QVERIFY2(history.hasValue(), qPrintable(history.errorText()));
        QVERIFY(!history.value().cpuUsage().isEmpty());

        // An equal range built afresh is the same key: no second request.
        QVERIFY(c.read(metricsHistoryProvider(BrainDateTimeRange(start, end))).hasValue());
        // Equal ranges give the very same provider object, not merely equal ones.
        QCOMPARE(&metricsHistoryProvider(BrainDateTimeRange(start, end)),
                 &metricsHistoryProvider(BrainDateTimeRange(start, end)));
        test::drainEvents(20);
        QCOMPARE(requestsTo(Route::History), 1);

        // One microsecond later is a new key and a new request.
        const BrainDateTimeRange later(start, end.addMicroseconds(1));
        auto second = c.subscribe(metricsHistoryProvider(later), [] {});
        QVERIFY(waitForResult(c, metricsHistoryProvider(later)).hasValue());
        QCOMPARE(requestsTo(Route::History), 2);

        // Invalidation asks again for the same window and keeps the answer on show meanwhile.
        c.invalidate(metricsHistoryProvider(later));
        // Invalidation keeps the old answer on show while the third request runs.
        QVERIFY(c.read(metricsHistoryProvider(later)).hasValue());
        QVERIFY(test::waitUntil([&] { return requestsTo(Route::History) == 3; }));
        // The query starts with the start time in ISO 8601, its colons percent-encoded as %3A.
        const auto query = QString::fromUtf8(m_sim->requests().last().rawQuery);
        QVERIFY2(query.startsWith(QStringLiteral("start=") +
                                  QString(start.toIso8601String()).replace(QLatin1Char(':'), QLatin1String("%3A"))),
                 qPrintable(query));
    }
};

// No widgets are used, so the run needs no GUI application.
QTEST_GUILESS_MAIN(BrainPcProvidersTest)
#include "brain_pc_providers_test.moc"
