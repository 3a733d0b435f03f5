// What the Brain PC page shows is what the server is doing: the connection state only once the
// server has answered, a header that recovers, server texts of any size, extreme values and a
// history cache that does not grow with the visits. Against the simulator (or a mute server) on
// 127.0.0.1.
#include "brain_pc_test_fixture.h"
#include "brain_pc_page_host.h"
#include "admin/features/brain_pc/brain_pc_screen.h"
#include "admin/features/brain_pc/dashboard_tab.h"
#include "admin/features/brain_pc/docker_tab.h"
#include "admin/features/brain_pc/historical_tab.h"
#include "admin/features/brain_pc/widgets/brain_pc_parts.h"
#include "admin/features/brain_pc/widgets/chart_plot.h"
#include "admin/features/brain_pc/widgets/metric_card.h"
#include "admin/features/brain_pc/widgets/metrics_chart_widget.h"
#include "core/platform/debug_console.h"
#include "tests/support/screenshot.h"

#include <QApplication>
#include <QLabel>
#include <QTcpServer>
#include <QTest>
#include <QVBoxLayout>

using namespace korvane;
using namespace korvane::test;
using brain_pc_screen::ConnectionFooter;

namespace {
const QString kGoodHeader = QStringLiteral("brain-pc • Ubuntu 22.04.4 LTS • ");
const QColor kOrange(0xFFFF8000);

// The service pointed at any port of 127.0.0.1, its reconnect delay short.
state::Override serviceAt(quint16 port)
{
    return test::simulatedService(port, std::chrono::milliseconds(30));
}

// Pixels of the image within rect whose colour is near colour.
int pixelsNear(const QImage& image, const QRect& rect, const QColor& colour, int tolerance = 12)
{
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += std::abs(c.red() - colour.red()) <= tolerance && std::abs(c.green() - colour.green()) <= tolerance &&
                         std::abs(c.blue() - colour.blue()) <= tolerance
                     ? 1
                     : 0;
        }
    return n;
}
} // namespace

class BrainPcServerValuesTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<sim::BrainPcSimulator> m_sim;
    std::unique_ptr<ProviderContainer> m_c;
    std::unique_ptr<QWidget> m_window;
    BrainPcScreen* m_page = nullptr;

    void makeContainer(std::optional<quint16> port = std::nullopt)
    {
        std::vector<state::Override> overrides{serviceAt(port.value_or(m_sim->port())), connectorFrom(m_dir, {}),
                                               pageTimings()};
        m_c = std::make_unique<ProviderContainer>(std::move(overrides));
    }
    void openPage() { m_page = openBrainPcPage(*m_c, m_window); }
    void leavePage() { leaveBrainPcPage(m_page); }
    std::shared_ptr<BrainApiService> service() const { return m_c->read(brainApiServiceProvider); }
    bool connected() const
    {
        return m_page->footer()->text() == QStringLiteral("Connected") &&
               m_page->dashboardTab()->statusText() == QStringLiteral("Connected to Brain PC");
    }
    void pushFrame(const std::function<void(Json&)>& edit)
    {
        const qsizetype before = m_page->dashboardTab()->history().cpuUsage.size();
        m_sim->pushText(frameText(*m_sim, edit));
        QVERIFY(waitUntil([&] { return m_page->dashboardTab()->history().cpuUsage.size() == before + 1; }));
        drainEvents();
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void init()
    {
        m_sim = std::make_unique<sim::BrainPcSimulator>();
        m_sim->setFrameInterval(0);
        m_sim->setTransitionMs(0);
        m_sim->setHistoryPointLimit(2);
        QVERIFY(m_sim->start() != 0);
    }

    void cleanup()
    {
        delete m_page;
        m_page = nullptr;
        m_window.reset();
        m_c.reset();
        drainEvents(20);
        m_sim.reset();
    }

    // ------------------------------------------------------------------ connection state

    // A server that takes the connection and never answers the upgrade is not a connection:
    // the tab says it is connecting, the footer that it is not connected.
    void unansweredHandshakeShowsConnecting()
    {
        QTcpServer mute;
        QVERIFY(mute.listen(QHostAddress::LocalHost, 0));
        int accepted = 0;
        QObject::connect(&mute, &QTcpServer::newConnection, [&] {
            while (mute.hasPendingConnections())
                mute.nextPendingConnection();
            ++accepted;
        });
        makeContainer(mute.serverPort());
        openPage();
        // The metrics channel and the page's requests: all taken, none answered.
        QVERIFY(waitUntil([&] { return accepted >= 2; }));
        drainEvents(10);
        QVERIFY(m_page->dashboardTab()->hasStatusBar());
        QCOMPARE(m_page->dashboardTab()->statusText(), QStringLiteral("Connecting..."));
        QCOMPARE(m_page->dashboardTab()->statusColour(), kOrange);
        QCOMPARE(m_page->footer()->text(), QStringLiteral("Disconnected"));
        QVERIFY(service()->connectionState() == BrainConnectionState::connecting);
        QCOMPARE(m_page->systemInfoText(), QStringLiteral("Loading system info..."));
    }

    void reconnectAttemptsLeaveTheHeader_data()
    {
        QTest::addColumn<bool>("serverGone"); // else only the upgrade is refused
        QTest::newRow("server gone") << true;
        QTest::newRow("handshake refused") << false;
    }

    // Failed reconnect attempts are not connections: they ask nothing of /system/info, and the
    // good header stays.
    void reconnectAttemptsLeaveTheHeader()
    {
        QFETCH(bool, serverGone);
        makeContainer();
        openPage();
        QVERIFY(waitUntil([&] { return m_page->systemInfoText().startsWith(kGoodHeader) && connected(); }));
        drainEvents();
        const int asked = requestsTo(*m_sim, Route::SystemInfo);
        QCOMPARE(asked, 1);
        DebugConsoleCapture console;
        if (serverGone) {
            m_sim->stopListening();
        } else {
            m_sim->setRefuseWebSocket(true);
            m_sim->dropClients();
        }
        QVERIFY(waitUntil(
            [&] { return console.withPrefix(QStringLiteral("[BrainAPI] Attempting reconnection...")).size() >= 4; }));
        QVERIFY(waitUntil([&] {
            return console.withPrefix(QStringLiteral("[BrainAPI] WebSocket error: ")).size() >= 4 &&
                   service()->connectionState() == BrainConnectionState::error;
        }));
        drainEvents(10);
        QCOMPARE(requestsTo(*m_sim, Route::SystemInfo), asked);
        QVERIFY2(m_page->systemInfoText().startsWith(kGoodHeader), qPrintable(m_page->systemInfoText()));
        QCOMPARE(m_page->dashboardTab()->statusText(), QStringLiteral("Connection Error"));
        QCOMPARE(m_page->footer()->text(), QStringLiteral("Disconnected"));
        QVERIFY(console.withPrefix(QStringLiteral("[BrainAPI] WebSocket connected")).isEmpty());
    }

    // ------------------------------------------------------------------ header

    void headerRecoversOnReturn_data()
    {
        QTest::addColumn<bool>("dropWhileAway");
        QTest::newRow("link up all along") << false;
        QTest::newRow("link back while away") << true;
    }

    // A header that failed while the link was up is asked for again when the page is shown with
    // a live link, whatever the link did meanwhile; the machine's core counts come back with it.
    void headerRecoversOnReturn()
    {
        QFETCH(bool, dropWhileAway);
        m_sim->setFault(Route::SystemInfo, {500, std::nullopt, 0});
        makeContainer();
        openPage();
        QVERIFY(waitUntil([&] { return m_page->systemInfoText() == QStringLiteral("127.0.0.1:8080") && connected(); }));
        leavePage();

        m_sim->clearFaults();
        if (dropWhileAway) {
            m_sim->dropClients();
            QVERIFY(waitUntil([&] {
                return m_sim->connectionsAccepted() == 2 && m_sim->clientCount() == 1 &&
                       service()->connectionState() == BrainConnectionState::connected;
            }));
        }
        drainEvents();
        const int asked = requestsTo(*m_sim, Route::SystemInfo);
        openPage();
        QVERIFY(waitUntil([&] { return m_page->systemInfoText().startsWith(kGoodHeader); }));
        QCOMPARE(requestsTo(*m_sim, Route::SystemInfo), asked + 1);
        pushFrame({});
        const auto details = m_page->dashboardTab()->card(QStringLiteral("CPU"))->details();
        QCOMPARE(details.last().value, QStringLiteral("8 cores / 16 threads"));

        // A good header is not asked for again on a return.
        leavePage();
        openPage();
        drainEvents(10);
        QCOMPARE(requestsTo(*m_sim, Route::SystemInfo), asked + 1);
        QVERIFY(m_page->systemInfoText().startsWith(kGoodHeader));
    }

    // Texts of megabytes reach no label whole: each is cut to a bound before it is shown.
    void longServerTextsAreCut()
    {
        const QString huge(2 * 1024 * 1024, QLatin1Char('h'));
        const Json info = {{"hostname", huge.toStdString()}, {"os", "Ubuntu"}, {"uptime", "1 day"}};
        m_sim->setFault(Route::SystemInfo, {200, QByteArray::fromStdString(info.dump()), 0});
        m_sim->addContainer(QStringLiteral("0123456789ab"), huge, QStringLiteral("img"), true);
        makeContainer();
        openPage();
        QVERIFY(waitUntil([&] { return m_page->systemInfoText() != QStringLiteral("Loading system info..."); }));
        const QString line = m_page->systemInfoText();
        QVERIFY2(line.size() <= kMaxShownChars + 20, qPrintable(QString::number(line.size())));
        QVERIFY(line.startsWith(QStringLiteral("hhhhhhhh")));
        QVERIFY(line.endsWith(QStringLiteral("h… • Ubuntu • 1 day")));
        QVERIFY(waitUntil([&] { return m_sim->clientCount() == 1; }));
        pushFrame([&](Json& f) { f["network"]["interface"] = huge.toStdString(); });
        const QString subtitle = m_page->dashboardTab()->card(QStringLiteral("Network"))->subtitle();
        QCOMPARE(subtitle.size(), kMaxShownChars);
        QVERIFY(subtitle.endsWith(QStringLiteral("h…")));

        QVERIFY(waitUntil([&] { return m_page->dockerTab()->body() == DockerTab::Body::list; }));
        // No other label of the page holds more than the bound (the header joins three texts).
        for (const QLabel* label : m_window->findChildren<QLabel*>())
            if (label->objectName() != QStringLiteral("systemInfoLine"))
                QVERIFY2(label->text().size() <= kMaxShownChars, qPrintable(label->text().left(40)));
        // The cut header wraps into a few lines, leaving the tabs their room; no text widens the page.
        drainEvents();
        const QImage shot = saveScreenshot(m_window.get(), QStringLiteral("brain_pc_long_server_texts"));
        QVERIFY(!shot.isNull());
        QCOMPARE(m_window->width(), 1100);
        QVERIFY2(m_page->findChild<QWidget*>(QStringLiteral("brainHeader"))->height() < 200,
                 qPrintable(QString::number(m_page->findChild<QWidget*>(QStringLiteral("brainHeader"))->height())));

        QCOMPARE(shownText(QStringLiteral("short")), QStringLiteral("short"));
        QCOMPARE(shownText(QString(kMaxShownChars, QLatin1Char('x'))), QString(kMaxShownChars, QLatin1Char('x')));
    }

    // ------------------------------------------------------------------ charts

    // Values far beyond any real reading draw axes with true labels and keep the charts' areas.
    void extremeValuesDrawSaneAxes()
    {
        makeContainer();
        openPage();
        QVERIFY(waitUntil([&] { return m_sim->clientCount() == 1; }));
        pushFrame([](Json& f) {
            f["cpu"]["temp"] = 1e20;
            f["cpu"]["usage"] = 1e20;
        });
        pushFrame([](Json& f) {
            f["cpu"]["temp"] = 5e19;
            f["cpu"]["usage"] = 50;
        });
        DashboardTab* tab = m_page->dashboardTab();
        MetricsChartWidget* temperature = tab->charts()[3];
        MetricsChartWidget* usage = tab->charts()[0];
        QCOMPARE(temperature->title(), QStringLiteral("CPU Temperature"));
        QCOMPARE(temperature->yRange().second, 1.2e20);
        QCOMPARE(temperature->leftLabel(2e19), QStringLiteral("2e+19°C"));
        QCOMPARE(temperature->leftLabel(1.2e20), QStringLiteral("1.2e+20°C"));
        QCOMPARE(temperature->leftLabel(123456789012345.0), QStringLiteral("123456789012345°C"));
        QCOMPARE(temperature->leftLabel(-9.3e18), QStringLiteral("-9.3e+18°C"));
        QCOMPARE(temperature->leftLabel(-0.4), QStringLiteral("0°C"));
        QCOMPARE(temperature->leftLabel(60), QStringLiteral("60°C"));

        // Drawn: the temperature chart's area in its orange at 20 %, the usage chart's navy line
        // running to the top, and the left strip wide enough for its labels and no wider.
        m_window->resize(1300, 900);
        drainEvents();
        for (MetricsChartWidget* chart : {temperature, usage}) {
            chart->plot()->replot(QCustomPlot::rpImmediateRefresh);
            QVERIFY(chart->plot()->leftStripWidth() < chart->plot()->width() / 4);
        }
        const QImage t = saveScreenshot(temperature, QStringLiteral("brain_pc_extreme_temperature_chart"));
        const QRect tPlot(temperature->plot()->mapTo(temperature, temperature->plot()->axisRect()->rect().topLeft()),
                          temperature->plot()->axisRect()->rect().size());
        QVERIFY2(pixelsNear(t, tPlot, QColor(255, 230, 204), 6) > tPlot.width() * tPlot.height() / 4,
                 "the temperature chart's area is not drawn");
        const QImage u = saveScreenshot(usage, QStringLiteral("brain_pc_extreme_usage_chart"));
        const QRect uPlot(usage->plot()->mapTo(usage, usage->plot()->axisRect()->rect().topLeft()),
                          usage->plot()->axisRect()->rect().size());
        QVERIFY2(pixelsNear(u, uPlot, QColor(0xFF000080), 40) > 20, "the usage chart's line is not drawn");
    }

    // ------------------------------------------------------------------ history

    // Each visit asks for a new day's window; the windows kept stay few however often the page
    // is visited.
    void pageVisitsKeepABoundedHistory()
    {
        makeContainer();
        QList<BrainDateTimeRange> windows;
        const int visits = int(kKeptHistoryWindows) + 8;
        for (int i = 0; i < visits; ++i) {
            openPage();
            windows << m_page->historicalTab()->selectedWindow();
            QVERIFY(waitUntil([&] { return m_page->historicalTab()->body() == HistoricalTab::Body::history; }));
            leavePage();
            QTest::qWait(2); // a new millisecond, a new window
        }
        drainEvents(20);
        int kept = 0;
        for (const BrainDateTimeRange& w : windows)
            kept += m_c->exists(metricsHistoryProvider(w)) ? 1 : 0;
        QCOMPARE(kept, int(kKeptHistoryWindows));
        QVERIFY(m_c->exists(metricsHistoryProvider(windows.last())));
        QVERIFY(!m_c->exists(metricsHistoryProvider(windows.first())));
    }
};

QTEST_MAIN(BrainPcServerValuesTest)
#include "brain_pc_server_values_test.moc"
