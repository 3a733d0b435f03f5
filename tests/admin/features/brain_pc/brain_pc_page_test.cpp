#include "brain_pc_test_fixture.h"
#include "admin/ui/theme/confirm_dialog.h"
#include "admin/ui/theme/snack_bar.h"
#include "admin/ui/theme/themed_button.h"
#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/ui/theme/win98_button.h"
#include "brain_pc_page_host.h"
#include "admin/features/brain_pc/brain_pc_screen.h"
#include "admin/features/brain_pc/dashboard_tab.h"
#include "admin/features/brain_pc/docker_tab.h"
#include "admin/features/brain_pc/historical_tab.h"
#include "admin/features/brain_pc/power_control_buttons.h"
#include "admin/features/brain_pc/services_tab.h"
#include "admin/features/brain_pc/widgets/brain_pc_parts.h"
#include "admin/features/brain_pc/widgets/metric_card.h"
#include "admin/features/brain_pc/widgets/chart_plot.h"
#include "admin/features/brain_pc/widgets/metrics_chart_widget.h"
#include "core/platform/debug_console.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_env.h"

#include <QApplication>
#include <QLabel>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QTest>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>
#include <QUrlQuery>

using namespace korvane;
using namespace korvane::test;
using brain_pc_screen::ConnectionFooter;
using brain_pc_screen::SidebarItemWidget;

namespace {
const QColor green(Win98AdminTheme::success);
const QColor red(Win98AdminTheme::errorRed);

ConfirmDialog* openConfirmDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<ConfirmDialog*>(w); d && d->isVisible())
            return d;
    return nullptr;
}
int visibleConfirmDialogs()
{
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        n += qobject_cast<ConfirmDialog*>(w) && w->isVisible() ? 1 : 0;
    return n;
}
} // namespace

class BrainPcPageTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<sim::BrainPcSimulator> m_sim;
    std::unique_ptr<ProviderContainer> m_c;
    std::unique_ptr<QWidget> m_window;
    BrainPcScreen* m_page = nullptr;
    std::unique_ptr<EnvGuard> m_path;

    void makeContainer(const QByteArray& config = connectorConfig(), double timeoutScale = 1.0)
    {
        std::vector<state::Override> overrides{
            simulatedService(m_sim->port(), std::chrono::milliseconds(30), timeoutScale), connectorFrom(m_dir, config),
            pageTimings()};
        m_c = std::make_unique<ProviderContainer>(std::move(overrides));
    }
    void openPage() { m_page = openBrainPcPage(*m_c, m_window); }
    void leavePage() { leaveBrainPcPage(m_page); }
    void waitForLists()
    {
        QVERIFY(waitUntil(
            [&] {
                return m_page->servicesTab()->body() == ServicesTab::Body::list &&
                       m_page->dockerTab()->body() == DockerTab::Body::list &&
                       m_page->historicalTab()->body() == HistoricalTab::Body::history &&
                       m_page->systemInfoText() != QStringLiteral("Loading system info...");
            },
            10000));
    }
    // Pushes frames one by one and waits until the tab has recorded them.
    void pushFrames(int n, const std::function<void(Json&, int)>& edit = {})
    {
        const qsizetype before = m_page->dashboardTab()->history().cpuUsage.size();
        for (int i = 0; i < n; ++i)
            m_sim->pushText(frameText(*m_sim, [&](Json& f) {
                if (edit)
                    edit(f, i);
            }));
        QVERIFY(waitUntil(
            [&] { return m_page->dashboardTab()->history().cpuUsage.size() >= std::min<qsizetype>(before + n, 288); }));
    }
    std::pair<QString, QColor> snack() const
    {
        SnackBar* bar = SnackBar::current(m_page);
        return bar ? std::pair{bar->text(), bar->background()} : std::pair{QString(), QColor()};
    }
    void click(QWidget* w)
    {
        QTest::mouseClick(w, Qt::LeftButton);
        drainEvents();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        qRegisterMetaType<sim::BrainPcSimulator::Route>();
    }

    void init()
    {
        m_sim = std::make_unique<sim::BrainPcSimulator>();
        m_sim->setFrameInterval(0);
        m_sim->setTransitionMs(0);
        // Every page build asks for the day's history, which only the screenshots here look at
        // (the tabs test checks its points): the fewest points save parsing them each time.
        m_sim->setHistoryPointLimit(2);
        QVERIFY(m_sim->start() != 0);
        m_path = std::make_unique<EnvGuard>("PATH");
        for (const char* name : {"FAKE_SSH_EXIT", "FAKE_SSH_STDERR", "HELD_SSH_RELEASE", "HELD_SSH_STARTED"})
            qunsetenv(name);
    }

    void cleanup()
    {
        if (SnackBar* bar = m_page ? SnackBar::current(m_page) : nullptr)
            bar->dismiss();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog*>(w))
                w->close();
        delete m_page;
        m_page = nullptr;
        m_window.reset();
        m_c.reset();
        drainEvents(20);
        m_sim.reset();
        m_path.reset();
        Clock::setSource({});
    }

    // ------------------------------------------------------------------ opening the page

    void openingAsksForEverythingWhicheverTab_data()
    {
        QTest::addColumn<int>("selected");
        for (int i = 0; i < 4; ++i)
            QTest::newRow(qPrintable(BrainPcScreen::sidebarItems()[i].title)) << i;
    }
    void openingAsksForEverythingWhicheverTab()
    {
        QFETCH(int, selected);
        makeContainer();
        m_c->readNotifier(selectedBrainTabProvider)->setState(selected);
        const DateTime before = DateTime::now();
        openPage();
        QCOMPARE(m_page->visibleTab(), selected);
        QVERIFY(m_page->sidebarEntries()[selected]->isSelected());
        QVERIFY(waitUntil([&] { return m_sim->clientCount() == 1; }));
        waitForLists();
        QCOMPARE(requestsTo(*m_sim, Route::Services), 1);
        QCOMPARE(requestsTo(*m_sim, Route::Containers), 1);
        QCOMPARE(requestsTo(*m_sim, Route::SystemInfo), 1);
        const auto history = requestsOf(*m_sim, Route::History);
        QCOMPARE(history.size(), 1);
        const QUrlQuery query(QString::fromUtf8(history[0].rawQuery));
        const DateTime start = DateTime::parse(query.queryItemValue(QStringLiteral("start"), QUrl::FullyDecoded));
        const DateTime end = DateTime::parse(query.queryItemValue(QStringLiteral("end"), QUrl::FullyDecoded));
        QVERIFY(!start.isUtc() && !end.isUtc());
        QVERIFY(std::abs(end.differenceMicros(start) - 86400LL * 1000000) < 1000); // the 24 hours, to the millisecond
        QVERIFY(!end.isBefore(before.addSeconds(-1)));
        QVERIFY2(m_page->systemInfoText().startsWith(QStringLiteral("brain-pc • Ubuntu 22.04.4 LTS • 3 days, 4:05:")),
                 qPrintable(m_page->systemInfoText()));
    }

    void samplesArriveWhileAnotherTabIsShown()
    {
        makeContainer();
        m_c->readNotifier(selectedBrainTabProvider)->setState(2);
        openPage();
        QVERIFY(waitUntil([&] { return m_sim->clientCount() == 1; }));
        pushFrames(3, [](Json& f, int i) { f["cpu"]["usage"] = 10.0 * (i + 1); });
        const MetricsSeries& h = m_page->dashboardTab()->history();
        QCOMPARE(h.cpuUsage.size(), 3);
        QCOMPARE(h.cpuUsage[0].value(), 10.0);
        QCOMPARE(h.cpuUsage[2].value(), 30.0);
        QCOMPARE(h.networkTx.size(), 3);
        QVERIFY(m_page->dashboardTab()->isHidden() || !m_page->dashboardTab()->isVisible());
        // Switching to the monitor shows them; it makes nothing new and asks for nothing.
        DashboardTab* dashboard = m_page->dashboardTab();
        const int requests = int(m_sim->requests().size());
        click(m_page->sidebarEntries()[0]);
        QCOMPARE(m_page->visibleTab(), 0);
        QCOMPARE(m_page->dashboardTab(), dashboard);
        QCOMPARE(m_page->dashboardTab()->chartsTitle(), QStringLiteral("Performance History (Last 3 samples)"));
        QCOMPARE(m_page->dashboardTab()->card(QStringLiteral("CPU"))->value(), QStringLiteral("30.0%"));
        QCOMPARE(int(m_sim->requests().size()), requests);
    }

    void the289thSampleDropsTheFirst()
    {
        makeContainer();
        openPage();
        QVERIFY(waitUntil([&] { return m_sim->clientCount() == 1; }));
        const DateTime base = DateTime::local(2026, 1, 5, 9, 0);
        pushFrames(289, [&](Json& f, int i) {
            f["timestamp"] = base.addSeconds(i * 5).toIso8601String().toStdString();
            f["cpu"]["usage"] = double(i % 100);
        });
        QVERIFY(waitUntil([&] { return m_page->dashboardTab()->history().cpuUsage.last().value() == 88.0; }));
        const MetricsSeries& h = m_page->dashboardTab()->history();
        for (const auto* s : {&h.cpuUsage, &h.memoryUsage, &h.gpuUsage, &h.cpuTemperature, &h.networkRx, &h.networkTx})
            QCOMPARE(s->size(), 288);
        QCOMPARE(h.cpuUsage.first().timestamp(), base.addSeconds(5)); // the second sample is now the oldest
        QCOMPARE(h.cpuUsage.first().value(), 1.0);
        drainEvents();
        QCOMPARE(m_page->dashboardTab()->chartsTitle(), QStringLiteral("Performance History (Last 288 samples)"));
        QCOMPARE(m_page->dashboardTab()->charts()[0]->data().size(), 288);
    }

    void leavingAndReturningKeepsTabAndContainers()
    {
        makeContainer();
        openPage();
        waitForLists();
        click(m_page->sidebarEntries()[2]);
        QCOMPARE(m_c->read(selectedBrainTabProvider), 2);
        QCOMPARE(m_page->visibleTab(), 2);
        pushFrames(2);
        leavePage();
        m_sim->clearRequests();

        openPage();
        QCOMPARE(m_page->visibleTab(), 2);
        QVERIFY(m_page->sidebarEntries()[2]->isSelected());
        QCOMPARE(m_page->dockerTab()->body(), DockerTab::Body::list); // at once, from the kept list
        QCOMPARE(m_page->dockerTab()->containersShown().size(), 4);
        QCOMPARE(m_page->servicesTab()->body(), ServicesTab::Body::list);
        QVERIFY(m_page->dashboardTab()->history().cpuUsage.size() <= 1); // a new tab state starts afresh
        QVERIFY(waitUntil([&] { return m_page->historicalTab()->body() == HistoricalTab::Body::history; }));
        drainEvents(20);
        QCOMPARE(requestsTo(*m_sim, Route::Containers), 0);
        QCOMPARE(requestsTo(*m_sim, Route::Services), 0);
        QCOMPARE(requestsTo(*m_sim, Route::SystemInfo), 0);
        QCOMPARE(requestsTo(*m_sim, Route::History), 1); // a new visit is a new 24-hour window
        QCOMPARE(m_sim->clientCount(), 1);               // the metrics channel stayed open
    }

    // ------------------------------------------------------------------ header

    void systemInformationLine_data()
    {
        QTest::addColumn<QByteArray>("info"); // empty: loading; "!": failed
        QTest::addColumn<QString>("line");
        QTest::newRow("all three") << QByteArray(R"({"hostname":"brain-pc","os":"Ubuntu","uptime":"3 days"})")
                                   << QStringLiteral("brain-pc • Ubuntu • 3 days");
        QTest::newRow("no os") << QByteArray(R"({"hostname":"brain-pc","uptime":"3 days"})")
                               << QStringLiteral("brain-pc • Linux • 3 days");
        QTest::newRow("numeric uptime") << QByteArray(R"({"hostname":"h","os":"o","uptime":3600})")
                                        << QStringLiteral("h • o • 3600");
        QTest::newRow("real uptime") << QByteArray(R"({"hostname":"h","os":"o","uptime":12.0})")
                                     << QStringLiteral("h • o • 12.0");
        QTest::newRow("nulls") << QByteArray(R"({"hostname":null,"os":null,"uptime":null})")
                               << QStringLiteral("Unknown • Linux • Unknown uptime");
        QTest::newRow("loading") << QByteArray() << QStringLiteral("Loading system info...");
        QTest::newRow("failed") << QByteArray("!") << QStringLiteral("brain.local:8080");
    }
    void systemInformationLine()
    {
        QFETCH(QByteArray, info);
        QFETCH(QString, line);
        state::AsyncValue<Json> value;
        if (info == "!")
            value = state::AsyncValue<Json>::error(std::make_exception_ptr(Exception(QStringLiteral("down"))));
        else if (!info.isEmpty())
            value = state::AsyncValue<Json>::data(Json::parse(info.toStdString()));
        QCOMPARE(BrainPcScreen::systemInfoLine(value, QStringLiteral("brain.local")), line);
    }

    void systemInfoWritesOneDebugLine()
    {
        m_sim->setFault(Route::SystemInfo, {std::nullopt, std::nullopt, 0, true});
        makeContainer();
        openPage();
        DebugConsoleCapture console;
        click(m_page->systemInfoButton()); // still loading: nothing
        QVERIFY(console.withPrefix(QStringLiteral("System info: ")).isEmpty());
        QVERIFY(waitUntil([&] { return m_sim->heldCount() == 1; }));
        m_sim->releaseHeld();
        QVERIFY(waitUntil([&] { return m_page->systemInfoText() != QStringLiteral("Loading system info..."); }));
        click(m_page->systemInfoButton());
        const QStringList lines = console.withPrefix(QStringLiteral("System info: "));
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].startsWith(QStringLiteral("System info: {hostname: brain-pc, os: Ubuntu 22.04.4 LTS, ")),
                 qPrintable(lines[0]));
        QVERIFY(lines[0].contains(QStringLiteral(", cpu_cores: 8, ")));
        QVERIFY(lines[0].endsWith(QStringLiteral("api_version: 2.3.0}")));
        QVERIFY(!SnackBar::current(m_page)); // nothing on screen
    }

    void failedSystemInfoShowsTheServerAddress()
    {
        m_sim->setFault(Route::SystemInfo, {500, std::nullopt, 0});
        makeContainer();
        openPage();
        QVERIFY(waitUntil([&] { return m_page->systemInfoText() == QStringLiteral("127.0.0.1:8080"); }));
        DebugConsoleCapture console;
        click(m_page->systemInfoButton());
        QVERIFY(console.withPrefix(QStringLiteral("System info: ")).isEmpty());
        waitForLists(); // the rest of the page works
    }

    void headerRecoversWhenTheChannelComesBack()
    {
        m_sim->setFault(Route::SystemInfo, {500, std::nullopt, 0});
        makeContainer();
        openPage();
        QVERIFY(waitUntil([&] { return m_page->systemInfoText() == QStringLiteral("127.0.0.1:8080"); }));
        QVERIFY(waitUntil([&] { return m_page->footer()->text() == QStringLiteral("Connected"); }));
        drainEvents();
        const int asked = requestsTo(*m_sim, Route::SystemInfo);
        m_sim->clearFaults();
        m_sim->dropClients(); // the channel drops and comes back by itself
        QVERIFY(waitUntil(
            [&] { return m_page->systemInfoText().startsWith(QStringLiteral("brain-pc • Ubuntu 22.04.4 LTS • ")); }));
        QCOMPARE(requestsTo(*m_sim, Route::SystemInfo), asked + 1);
        QVERIFY(waitUntil([&] { return m_page->footer()->text() == QStringLiteral("Connected"); }));

        // Each later return asks once more (a rebooted machine has a new uptime); the line keeps
        // its text meanwhile.
        m_sim->dropClients();
        QVERIFY(waitUntil([&] { return requestsTo(*m_sim, Route::SystemInfo) == asked + 2; }));
        QVERIFY(m_page->systemInfoText().startsWith(QStringLiteral("brain-pc • ")));
        drainEvents(10);
        QCOMPARE(requestsTo(*m_sim, Route::SystemInfo), asked + 2);
    }

    void serverTextsShowAsPlainText()
    {
        m_sim->setFault(
            Route::SystemInfo,
            {200, QByteArray(R"({"hostname":"<b>brain</b>","os":"<img src='x.png'>","uptime":"<i>1</i>"})"), 0});
        qputenv("PATH", QByteArray(KORVANE_FAKE_SSH_DIR) + ':' + qgetenv("PATH"));
        EnvGuard exitGuard("FAKE_SSH_EXIT"), stderrGuard("FAKE_SSH_STDERR");
        qputenv("FAKE_SSH_EXIT", "255");
        qputenv("FAKE_SSH_STDERR", "<b>denied</b><img src='x.png'>");
        makeContainer();
        openPage();
        const QString line = QStringLiteral("<b>brain</b> • <img src='x.png'> • <i>1</i>");
        QVERIFY(waitUntil([&] { return m_page->systemInfoText() == line; }));
        QVERIFY(shownLiterally(m_page, line));

        QVERIFY(waitUntil([&] { return !m_c->read(brainPCConnectorProvider).isLoading(); }));
        drainEvents();
        click(m_page->powerButtons()->shutdownButton());
        click(openConfirmDialog()->confirmButton());
        QVERIFY(waitUntil([&] { return !snack().first.isEmpty(); }));
        const QString failure = QStringLiteral("Exception: Remote command failed: <b>denied</b><img src='x.png'>");
        QCOMPARE(snack().first, failure);
        QVERIFY(shownLiterally(SnackBar::current(m_page), failure));
        saveScreenshot(m_window.get(), QStringLiteral("brain_pc_plain_text_header_and_bar"));
    }

    // ------------------------------------------------------------------ sidebar footer

    void footerShowsTheConnection_data()
    {
        QTest::addColumn<int>("kind"); // -1 loading, -2 failed stream, else a BrainConnectionState
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("dot");
        QTest::newRow("connected") << int(BrainConnectionState::connected) << QStringLiteral("Connected") << green;
        QTest::newRow("connecting") << int(BrainConnectionState::connecting) << QStringLiteral("Disconnected") << red;
        QTest::newRow("disconnected") << int(BrainConnectionState::disconnected) << QStringLiteral("Disconnected")
                                      << red;
        QTest::newRow("error") << int(BrainConnectionState::error) << QStringLiteral("Disconnected") << red;
        QTest::newRow("no state yet") << -1 << QStringLiteral("Connecting...") << QColor();
        QTest::newRow("stream failed") << -2 << QStringLiteral("Error") << QColor();
    }
    void footerShowsTheConnection()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(QColor, dot);
        ProviderContainer c({brainConnectionStateProvider.overrideWith(
            [kind](state::Ref&, state::StreamSink<BrainConnectionState> sink) {
                if (kind == -2)
                    sink.addError(std::make_exception_ptr(Exception(QStringLiteral("gone"))));
                else if (kind >= 0)
                    sink.add(BrainConnectionState(kind));
            })});
        ConnectionFooter footer(c);
        drainEvents();
        QCOMPARE(footer.text(), text);
        QCOMPARE(footer.dotColour(), dot);
    }

    // ------------------------------------------------------------------ power buttons

    void powerOutcomes_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QByteArray>("config");  // empty: no configuration anywhere
        QTest::addColumn<QByteArray>("sshExit"); // fake ssh
        QTest::addColumn<QByteArray>("sshStderr");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QColor>("colour");
        const QByteArray good = connectorConfig();
        QTest::newRow("wake up sent") << "Wake Up" << good << QByteArray() << QByteArray()
                                      << "Wake-on-LAN magic packet sent! Brain PC starting..." << green;
        QTest::newRow("wake up not sent") << "Wake Up" << connectorConfig(QStringLiteral("AA-BB-CC-DD-EE-FF"))
                                          << QByteArray() << QByteArray() << "Failed to send WoL packet" << red;
        QTest::newRow("no configuration")
            << "Wake Up" << QByteArray() << QByteArray() << QByteArray() << "Brain PC connector not ready" << red;
        QTest::newRow("reboot, link reset")
            << "Reboot" << good << QByteArray("255")
            << QByteArray("Authenticated to 127.0.0.1 ([127.0.0.1]:22) using \"publickey\".\r\n"
                          "Connection reset by peer")
            << "Brain PC rebooting..." << green;
        // Reset before ssh signed in: nothing reached the machine.
        QTest::newRow("reboot, reset before sign-in")
            << "Reboot" << good << QByteArray("255")
            << QByteArray("kex_exchange_identification: read: Connection reset by peer")
            << "Exception: Remote command failed: kex_exchange_identification: read: Connection reset by peer" << red;
        QTest::newRow("shutdown") << "Shutdown" << good << QByteArray() << QByteArray() << "Brain PC shutting down..."
                                  << green;
        QTest::newRow("shutdown, key refused")
            << "Shutdown" << good << QByteArray("255") << QByteArray("admin@127.0.0.1: Permission denied (publickey).")
            << "Exception: Remote command failed: admin@127.0.0.1: Permission denied (publickey)." << red;
    }
    void powerOutcomes()
    {
        QFETCH(QString, button);
        QFETCH(QByteArray, config);
        QFETCH(QByteArray, sshExit);
        QFETCH(QByteArray, sshStderr);
        QFETCH(QString, message);
        QFETCH(QColor, colour);
        qputenv("PATH", QByteArray(KORVANE_FAKE_SSH_DIR) + ':' + qgetenv("PATH"));
        EnvGuard exitGuard("FAKE_SSH_EXIT"), stderrGuard("FAKE_SSH_STDERR");
        qputenv("FAKE_SSH_EXIT", sshExit);
        qputenv("FAKE_SSH_STDERR", sshStderr);
        makeContainer(config);
        openPage();
        QVERIFY(waitUntil([&] { return !m_c->read(brainPCConnectorProvider).isLoading(); }));
        drainEvents();

        PowerControlButtons* power = m_page->powerButtons();
        Win98Button* b = button == QLatin1String("Wake Up")  ? power->wakeUpButton()
                         : button == QLatin1String("Reboot") ? power->rebootButton()
                                                             : power->shutdownButton();
        click(b);
        if (button != QLatin1String("Wake Up")) {
            ConfirmDialog* dialog = openConfirmDialog();
            QVERIFY(dialog);
            QCOMPARE(dialog->confirmButton()->background(), red);
            click(dialog->confirmButton());
        }
        QVERIFY(waitUntil([&] { return !snack().first.isEmpty(); }));
        QCOMPARE(snack().first, message);
        QCOMPARE(snack().second, colour);
        QCOMPARE(SnackBar::current(m_page)->durationMs(), 3000);
        // Shown once: the notifier holds no message any more, and the buttons act again.
        drainEvents();
        const auto state = m_c->read(powerControlProvider);
        QVERIFY(state.hasValue() && !state.value().has_value());
        QVERIFY(power->wakeUpButton()->hasOnPressed());
    }

    void powerButtonsAreInertWhileARebootRuns()
    {
        qputenv("PATH", QByteArray(KORVANE_HELD_SSH_DIR) + ':' + qgetenv("PATH"));
        const QString release = m_dir.filePath(QStringLiteral("release"));
        const QString started = m_dir.filePath(QStringLiteral("started"));
        QFile::remove(release);
        QFile::remove(started);
        EnvGuard a("HELD_SSH_RELEASE"), b("HELD_SSH_STARTED");
        qputenv("HELD_SSH_RELEASE", release.toLocal8Bit());
        qputenv("HELD_SSH_STARTED", started.toLocal8Bit());
        makeContainer();
        openPage();
        QVERIFY(waitUntil([&] { return m_c->read(brainPCConnectorProvider).hasValue(); }));
        drainEvents();
        PowerControlButtons* power = m_page->powerButtons();

        // Cancel starts nothing and leaves the buttons active.
        click(power->rebootButton());
        ConfirmDialog* dialog = openConfirmDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Reboot Brain PC?"));
        QCOMPARE(dialog->messageLabel()->text(),
                 QStringLiteral("Brain PC will restart. This will take about 30 seconds."));
        dialog->resize(dialog->sizeHint());
        saveScreenshot(dialog, QStringLiteral("brain_pc_confirm_reboot"));
        click(dialog->cancelButton());
        QVERIFY(!QFile::exists(started));
        QVERIFY(power->rebootButton()->hasOnPressed());

        click(power->shutdownButton());
        dialog = openConfirmDialog();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Shutdown Brain PC?"));
        QCOMPARE(dialog->messageLabel()->text(),
                 QStringLiteral("Brain PC will shut down completely. Use Wake Up to start it again."));
        dialog->resize(dialog->sizeHint());
        saveScreenshot(dialog, QStringLiteral("brain_pc_confirm_shutdown"));
        click(dialog->cancelButton());

        click(power->rebootButton());
        click(openConfirmDialog()->confirmButton());
        QVERIFY(waitUntil([&] { return QFile::exists(started); }));
        QVERIFY(m_c->read(powerControlProvider).isLoading());
        drainEvents();
        for (Win98Button* button : {power->wakeUpButton(), power->rebootButton(), power->shutdownButton()}) {
            QVERIFY(!button->hasOnPressed());
            click(button);
        }
        QCOMPARE(visibleConfirmDialogs(), 0);
        QVERIFY(m_c->read(powerControlProvider).isLoading()); // Wake Up did not run either
        QVERIFY(snack().first.isEmpty());

        QFile f(release);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QVERIFY(waitUntil([&] { return !snack().first.isEmpty(); }));
        QCOMPARE(snack(), std::pair(QStringLiteral("Brain PC rebooting..."), green));
        QFile log(started);
        QVERIFY(log.open(QIODevice::ReadOnly));
        QCOMPARE(log.readAll().count('\n'), 1); // one ssh run
        QVERIFY(power->wakeUpButton()->hasOnPressed());
    }

    // While a power action runs the page says so: a spinner and the action's name beside the
    // inert buttons, gone once the outcome is shown.
    void powerActionInProgressIsShown()
    {
        qputenv("PATH", QByteArray(KORVANE_HELD_SSH_DIR) + ':' + qgetenv("PATH"));
        const QString release = m_dir.filePath(QStringLiteral("release"));
        const QString started = m_dir.filePath(QStringLiteral("started"));
        QFile::remove(release);
        QFile::remove(started);
        EnvGuard a("HELD_SSH_RELEASE"), b("HELD_SSH_STARTED");
        qputenv("HELD_SSH_RELEASE", release.toLocal8Bit());
        qputenv("HELD_SSH_STARTED", started.toLocal8Bit());
        const auto releaseOnFailure = qScopeGuard([&] {
            QFile f(release);
            if (!f.exists() && f.open(QIODevice::WriteOnly))
                f.close();
        });
        makeContainer();
        openPage();
        QVERIFY(waitUntil([&] { return m_c->read(brainPCConnectorProvider).hasValue(); }));
        drainEvents();
        PowerControlButtons* power = m_page->powerButtons();
        QVERIFY(!power->progress()->isVisible());
        QCOMPARE(power->progressText(), QString());

        click(power->shutdownButton());
        click(openConfirmDialog()->confirmButton());
        QVERIFY(waitUntil([&] { return QFile::exists(started); }));
        drainEvents();
        QVERIFY(power->progress()->isVisible());
        QCOMPARE(power->progressText(), QStringLiteral("Shutdown in progress..."));
        // Drawn left of the buttons, inside the header, and the spinner paints navy.
        const QRect area = power->progress()->geometry();
        QVERIFY(area.right() < power->wakeUpButton()->geometry().left());
        const QImage shot = power->grab().toImage();
        bool navy = false; // (anti-aliased: near navy is enough)
        for (int y = area.top(); y <= area.bottom() && !navy; ++y)
            for (int x = area.left(); x <= area.right() && !navy; ++x) {
                const QColor c =
                    shot.pixelColor(x * shot.width() / power->width(), y * shot.height() / power->height());
                navy = c.blue() > 90 && c.red() < 80 && c.green() < 80;
            }
        QVERIFY2(navy, "no spinner drawn");
        saveScreenshot(m_page, QStringLiteral("brain_pc_power_action_in_progress"));

        QFile f(release);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QVERIFY(waitUntil([&] { return !snack().first.isEmpty(); }));
        QCOMPARE(snack(), std::pair(QStringLiteral("Brain PC shutting down..."), green));
        QVERIFY(!power->progress()->isVisible());
        QCOMPARE(power->progressText(), QString());
    }

    // ------------------------------------------------------------------ robustness

    void droppedConnectionIsShownAndRecovers()
    {
        makeContainer();
        openPage();
        QVERIFY(waitUntil([&] { return m_sim->clientCount() == 1; }));
        pushFrames(2);
        QVERIFY(waitUntil([&] { return m_page->footer()->text() == QStringLiteral("Connected"); }));
        const int accepted = m_sim->connectionsAccepted();
        m_sim->setRefuseWebSocket(true);
        m_sim->dropClients();
        QVERIFY(waitUntil([&] { return m_page->footer()->text() == QStringLiteral("Disconnected"); }));
        QVERIFY(
            waitUntil([&] { return m_page->dashboardTab()->statusText() != QStringLiteral("Connected to Brain PC"); }));
        QCOMPARE(m_page->dashboardTab()->history().cpuUsage.size(), 2); // the series stay
        QCOMPARE(m_page->dashboardTab()->body(), DashboardTab::Body::dashboard);
        // The rest of the page keeps working while the channel is down.
        click(m_page->findChild<Win98Button*>(QStringLiteral("refreshContainers")));
        QVERIFY(waitUntil([&] { return m_page->dockerTab()->body() == DockerTab::Body::list; }));

        m_sim->setRefuseWebSocket(false);
        QVERIFY(waitUntil([&] { return m_sim->clientCount() == 1; }, 5000));
        QVERIFY(m_sim->connectionsAccepted() > accepted);
        pushFrames(1);
        QCOMPARE(m_page->dashboardTab()->history().cpuUsage.size(), 3);
        QVERIFY(waitUntil([&] { return m_page->footer()->text() == QStringLiteral("Connected"); }));
    }

    void malformedFramesAreDropped()
    {
        makeContainer();
        openPage();
        QVERIFY(waitUntil([&] { return m_sim->clientCount() == 1; }));
        pushFrames(1);
        m_sim->pushText(QStringLiteral("not json at all"));
        m_sim->pushText(QStringLiteral("[1, 2, 3]"));
        m_sim->pushText(QStringLiteral(R"({"type":"HardwareMetrics","cpu":{"usage":"high"}})"));
        m_sim->pushText(QStringLiteral(R"({"type":"Heartbeat"})"));
        m_sim->pushBinary(QByteArray("\x00\x01\x02", 3));
        pushFrames(1, [](Json& f, int) { f["cpu"]["usage"] = 77.0; });
        const MetricsSeries& h = m_page->dashboardTab()->history();
        QCOMPARE(h.cpuUsage.size(), 2);
        QCOMPARE(h.cpuUsage.last().value(), 77.0);
        drainEvents();
        QCOMPARE(m_page->dashboardTab()->body(), DashboardTab::Body::dashboard);
        QCOMPARE(m_page->footer()->text(), QStringLiteral("Connected"));
        QCOMPARE(m_sim->clientCount(), 1);
    }

    void serverErrorsShowTheErrorViewsAndRetryRecovers()
    {
        for (Route r : {Route::Services, Route::Containers, Route::History})
            m_sim->setFault(r, {500, std::nullopt, 0});
        makeContainer();
        openPage();
        ServicesTab* services = m_page->servicesTab();
        DockerTab* docker = m_page->dockerTab();
        HistoricalTab* history = m_page->historicalTab();
        QVERIFY(waitUntil([&] {
            return services->body() == ServicesTab::Body::error && docker->body() == DockerTab::Body::error &&
                   history->body() == HistoricalTab::Body::error;
        }));
        QCOMPARE(services->errorText(),
                 QStringLiteral("Exception: Failed to fetch services: Exception: Failed to fetch services: 500"));
        QCOMPARE(docker->errorText(),
                 QStringLiteral("Exception: Failed to fetch containers: Exception: Failed to fetch containers: 500"));
        QCOMPARE(history->errorText(),
                 QStringLiteral("Exception: Failed to fetch history: Exception: Failed to fetch history: 500"));
        for (int i = 1; i <= 3; ++i) {
            click(m_page->sidebarEntries()[i]);
            saveScreenshot(m_window.get(), QStringLiteral("brain_pc_error_tab_%1").arg(i));
        }

        m_sim->clearFaults();
        const auto window = history->selectedWindow();
        for (QWidget* tab :
             {static_cast<QWidget*>(services), static_cast<QWidget*>(docker), static_cast<QWidget*>(history)})
            for (Win98Button* b : tab->findChildren<Win98Button*>())
                if (b->label() == QLatin1String("Retry") && b->isVisibleTo(tab))
                    click(b);
        QVERIFY(waitUntil([&] {
            return services->body() == ServicesTab::Body::list && docker->body() == DockerTab::Body::list &&
                   history->body() == HistoricalTab::Body::history;
        }));
        QVERIFY(history->selectedWindow() == window); // Retry keeps the window
    }

    void slowServiceListKeepsThePageResponsive()
    {
        m_sim->setFault(Route::Services, {std::nullopt, std::nullopt, 10000});
        makeContainer(connectorConfig(), 0.1); // request time-outs scaled: 500 ms for the list when idle
        openPage();
        ServicesTab* services = m_page->servicesTab();
        QCOMPARE(services->body(), ServicesTab::Body::loading);
        // While the list hangs, the event loop keeps turning: a short timer fires while the list
        // still loads, and the other tabs work. (The flag is shared: it outlives a failed wait.)
        struct Tick {
            bool fired = false;
            bool whileLoading = false;
        };
        const auto tick = std::make_shared<Tick>();
        QTimer::singleShot(20, services, [tick, services] {
            tick->fired = true;
            tick->whileLoading = services->body() == ServicesTab::Body::loading;
        });
        QVERIFY(waitUntil([&] { return tick->fired; }));
        QVERIFY(tick->whileLoading);
        click(m_page->sidebarEntries()[2]);
        QVERIFY(waitUntil([&] { return m_page->dockerTab()->body() == DockerTab::Body::list; }));
        click(m_page->sidebarEntries()[1]);
        QVERIFY(waitUntil([&] { return services->body() == ServicesTab::Body::error; }));
        QVERIFY2(services->errorText().startsWith(QStringLiteral("Exception: Failed to fetch services: ")),
                 qPrintable(services->errorText()));
        m_sim->clearFaults();
        for (Win98Button* b : services->findChildren<Win98Button*>())
            if (b->label() == QLatin1String("Retry"))
                click(b);
        QVERIFY(waitUntil([&] { return services->body() == ServicesTab::Body::list; }));
        QCOMPARE(services->cards().size(), 6);
    }

    // ------------------------------------------------------------------ keyboard and layout

    void keyboardWalk()
    {
        makeContainer();
        openPage();
        m_window->activateWindow();
        QApplication::setActiveWindow(m_window.get());
        QVERIFY(QTest::qWaitForWindowActive(m_window.get(), korvane::test::waitMs(5000)));
        const QList<SidebarItemWidget*> entries = m_page->sidebarEntries();
        auto focused = [] { return QApplication::focusWidget(); };

        // Tab and Shift+Tab walk the entries in reading order.
        if (!focused()) // the window's first control may have taken focus when it was activated
            QTest::keyClick(m_window.get(), Qt::Key_Tab);
        QCOMPARE(focused(), entries[0]);
        for (int i = 1; i < 4; ++i) {
            QTest::keyClick(focused(), Qt::Key_Tab);
            QCOMPARE(focused(), entries[i]);
        }
        QTest::keyClick(focused(), Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(focused(), entries[2]);
        QCOMPARE(m_c->read(selectedBrainTabProvider), 0); // focus alone selects nothing

        // Space selects as a click does; the arrows move the selection and the focus with it.
        QTest::keyClick(focused(), Qt::Key_Space);
        drainEvents();
        QCOMPARE(m_c->read(selectedBrainTabProvider), 2);
        QCOMPARE(m_page->visibleTab(), 2);
        QVERIFY(entries[2]->isSelected());
        const struct {
            Qt::Key key;
            int tab;
        } steps[] = {{Qt::Key_Down, 3}, {Qt::Key_Down, 3}, {Qt::Key_Up, 2},   {Qt::Key_Up, 1},
                     {Qt::Key_Up, 0},   {Qt::Key_Up, 0},   {Qt::Key_Right, 1}};
        for (const auto& step : steps) {
            QTest::keyClick(focused(), step.key);
            drainEvents();
            QCOMPARE(m_c->read(selectedBrainTabProvider), step.tab);
            QCOMPARE(m_page->visibleTab(), step.tab);
            QCOMPARE(focused(), entries[step.tab]);
        }
        QTest::keyClick(entries[1], Qt::Key_Down);
        QTest::keyClick(focused(), Qt::Key_Return); // Enter on the entry that is selected keeps it
        drainEvents();
        QCOMPARE(m_page->visibleTab(), 2);

        // Focus shows: the focused entry draws differently from the same entry without focus.
        const QImage withFocus = entries[2]->grab().toImage();
        entries[3]->setFocus(Qt::TabFocusReason);
        drainEvents();
        QVERIFY(withFocus != entries[2]->grab().toImage());
        saveScreenshot(m_page->findChild<QWidget*>(QStringLiteral("brainSidebar")), "brain_pc_sidebar_focus");

        // Beyond the sidebar, Tab goes on in reading order: the header's controls left to
        // right, then the tab shown, and back round to the first entry.
        const int tabTop = m_page->findChild<QWidget*>(QStringLiteral("tabArea"))->mapTo(m_page, QPoint()).y();
        int region = 0;
        int lastX = -1;
        QWidget* w = entries[3];
        for (int i = 0; i < 60; ++i) {
            QTest::keyClick(w, Qt::Key_Tab);
            w = focused();
            QVERIFY(w);
            if (w == entries[0])
                break;
            QVERIFY2(m_page->isAncestorOf(w), qPrintable(w->metaObject()->className()));
            const QPoint at = w->mapTo(m_page, QPoint());
            QVERIFY(at.x() >= BrainPcScreen::kSidebarWidth);
            const int now = at.y() < tabTop ? 1 : 2;
            QVERIFY2(now >= region, qPrintable(w->metaObject()->className()));
            if (now == 1 && region == 1)
                QVERIFY(at.x() > lastX);
            region = now;
            lastX = at.x();
        }
        QCOMPARE(focused(), entries[0]);
    }

    void wheelOverAChartScrollsThePage()
    {
        makeContainer();
        openPage();
        QVERIFY(waitUntil([&] { return m_sim->clientCount() == 1; }));
        pushFrames(5);
        drainEvents(10);
        auto* scroll = m_page->dashboardTab()->findChild<QScrollArea*>();
        QVERIFY(scroll);
        QScrollBar* bar = scroll->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        const QList<chart_detail::ChartPlot*> plots = m_page->dashboardTab()->findChildren<chart_detail::ChartPlot*>();
        QCOMPARE(plots.size(), 5);
        // Bring the first chart into view, a little way from the bottom of the page.
        bar->setValue(bar->maximum() / 2);
        drainEvents();
        chart_detail::ChartPlot* plot = nullptr;
        for (chart_detail::ChartPlot* p : plots)
            if (!p->visibleRegion().isEmpty())
                plot = p;
        QVERIFY(plot);
        const QCPRange xBefore = plot->xAxis->range(), yBefore = plot->yAxis->range();
        for (const int delta : {-120, 120}) {
            const int before = bar->value();
            const QPointF at(plot->width() / 2.0, plot->height() / 2.0);
            // As the window system delivers it: a spontaneous event passes on to the parents.
            QWheelEvent wheel(at, plot->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QSpontaneKeyEvent::setSpontaneous(&wheel);
            QApplication::instance()->notify(plot, &wheel);
            drainEvents();
            QVERIFY2(delta < 0 ? bar->value() > before : bar->value() < before, qPrintable(QString::number(delta)));
        }
        QCOMPARE(plot->xAxis->range(), xBefore); // no zoom, no pan
        QCOMPARE(plot->yAxis->range(), yBefore);
        QVERIFY(!plot->interactions());
    }

    void pageFitsA1024PixelScreen()
    {
        // On a 1024-pixel screen the page gets 1024 less the window's margins (8 + 8), the
        // navigation (180), the gap (8) and the page window's bevel (2 + 2).
        constexpr int pageWidth = 1024 - 8 - 8 - 180 - 8 - 2 - 2;
        m_sim->setHistoryPointLimit(120); // the history tab as a real day fills it
        makeContainer();
        m_window = std::make_unique<QWidget>();
        m_window->resize(pageWidth, 700);
        auto* l = new QVBoxLayout(m_window.get());
        l->setContentsMargins(0, 0, 0, 0);
        openPage();
        QVERIFY(waitUntil([&] { return m_sim->clientCount() == 1; }));
        waitForLists();
        pushFrames(12, [](Json& f, int i) { f["network"]["rx_bytes_sec"] = 1310720.0 * (i + 1); });
        drainEvents(10);
        QString widths; // what each part asks for, should one not fit
        for (QWidget* w : {m_page->findChild<QWidget*>(QStringLiteral("brainHeader")), m_page->tab(0), m_page->tab(1),
                           m_page->tab(2), m_page->tab(3)})
            widths += QStringLiteral(" %1: %2").arg(w->objectName()).arg(w->minimumSizeHint().width());
        QVERIFY2(m_page->minimumSizeHint().width() <= pageWidth, qPrintable(widths));
        QCOMPARE(m_page->width(), pageWidth);
        const QStringList names{QStringLiteral("monitor"), QStringLiteral("services"), QStringLiteral("docker"),
                                QStringLiteral("history")};
        for (int i = 0; i < 4; ++i) {
            click(m_page->sidebarEntries()[i]);
            drainEvents(10);
            // Nothing shown reaches past the right edge.
            for (QWidget* w : m_page->findChildren<QWidget*>()) {
                if (!w->isVisibleTo(m_page) || w->visibleRegion().isEmpty())
                    continue;
                const int right = w->mapTo(m_page, QPoint(w->width(), 0)).x();
                QVERIFY2(right <= pageWidth, qPrintable(QStringLiteral("%1 %2 ends at %3 on %4")
                                                            .arg(w->metaObject()->className(), w->objectName())
                                                            .arg(right)
                                                            .arg(names[i])));
            }
            const QImage shot = saveScreenshot(m_window.get(), QStringLiteral("brain_pc_1024_") + names[i]);
            // The header's last button ends inside the page, its bevel drawn in full.
            const QRect info(m_page->systemInfoButton()->mapTo(m_window.get(), QPoint()),
                             m_page->systemInfoButton()->size());
            QVERIFY(info.right() < shot.width());
            QCOMPARE(QColor(shot.pixel(info.right(), info.center().y())), QColor(Qt::black));
        }

        // The network chart's left labels stay on one line: the strip is wide enough for "100 Mbps".
        click(m_page->sidebarEntries()[0]);
        const QList<chart_detail::ChartPlot*> plots = m_page->dashboardTab()->findChildren<chart_detail::ChartPlot*>();
        chart_detail::ChartPlot* network = nullptr;
        for (chart_detail::ChartPlot* p : plots)
            if (p->valueTicker()->unit == QLatin1String(" Mbps"))
                network = p;
        QVERIFY(network);
        QVERIFY(network->leftStripWidth() >=
                QFontMetrics(network->yAxis->tickLabelFont()).horizontalAdvance(QStringLiteral("100 Mbps")));
        QVector<double> ticks;
        QVector<QString> labels;
        network->valueTicker()->generate(network->yAxis->range(), QLocale::c(), 'g', 6, ticks, nullptr, &labels);
        QVERIFY(labels.contains(QStringLiteral("100 Mbps")));
        for (const QString& label : labels)
            QVERIFY2(!label.contains(u'\n'), qPrintable(label));
    }

    // ------------------------------------------------------------------ screenshots

    void screenshotsOfEveryTab()
    {
        m_sim->setHistoryPointLimit(120); // the history tab as a real day fills it
        makeContainer();
        m_window = std::make_unique<QWidget>();
        m_window->resize(1280, 860);
        auto* l = new QVBoxLayout(m_window.get());
        l->setContentsMargins(0, 0, 0, 0);
        openPage();
        QVERIFY(waitUntil([&] { return m_sim->clientCount() == 1; }));
        waitForLists();
        pushFrames(40);
        drainEvents(10);
        const QStringList names{QStringLiteral("system_monitor"), QStringLiteral("services"), QStringLiteral("docker"),
                                QStringLiteral("history")};
        for (int i = 0; i < 4; ++i) {
            click(m_page->sidebarEntries()[i]);
            drainEvents(10);
            saveScreenshot(m_window.get(), QStringLiteral("brain_pc_tab_") + names[i]);
        }
        // The monitor's charts further down.
        click(m_page->sidebarEntries()[0]);
        auto* scroll = m_page->dashboardTab()->findChild<QScrollArea*>();
        QVERIFY(scroll);
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        drainEvents(10);
        saveScreenshot(m_window.get(), QStringLiteral("brain_pc_tab_system_monitor_charts"));
    }
};

QTEST_MAIN(BrainPcPageTest)
#include "brain_pc_page_test.moc"
