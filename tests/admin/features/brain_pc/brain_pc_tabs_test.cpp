/*
 * Checks each Brain PC tab on its own against the simulator: the system monitor's cards, colours,
 * grid and temperature panel; the services list and its actions; the Docker list with its
 * confirmations and logs; and the history charts. Each test builds a ProviderContainer that points
 * the service at the simulator with short page timings, opens one tab widget held in m_tab, and
 * steers the server with faults, with held requests that wait until released, and with frames
 * pushed by hand. Waits go through waitUntil and drainEvents, and fixed times through
 * Clock::setSource, which cleanup restores. Dialogs are found among the visible top-level widgets
 * and closed in cleanup, before the tab, the container and finally the simulator are torn down.
 */
#include "brain_pc_test_fixture.h"
#include "admin/ui/theme/confirm_dialog.h"
#include "admin/ui/theme/snack_bar.h"
#include "admin/ui/theme/themed_button.h"
#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/ui/theme/win98_button.h"
#include "admin/features/brain_pc/dashboard_tab.h"
#include "admin/features/brain_pc/docker_tab.h"
#include "admin/features/brain_pc/historical_tab.h"
#include "admin/features/brain_pc/services_tab.h"
#include "admin/features/brain_pc/widgets/brain_pc_parts.h"
#include "admin/features/brain_pc/widgets/chart_plot.h"
#include "admin/features/brain_pc/widgets/metric_card.h"
#include "admin/features/brain_pc/widgets/metric_colors.h"
#include "admin/features/brain_pc/widgets/metrics_chart_widget.h"
#include "admin/features/brain_pc/widgets/multi_line_chart_widget.h"
#include "admin/features/brain_pc/widgets/service_control_widget.h"
#include "admin/features/brain_pc/widgets/temperature_panel.h"
#include "core/platform/debug_console.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_env.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>
#include <cmath>

using namespace korvane;
using namespace korvane::test;

namespace {
// The reload delay of these tests: waiting a few of them shows that a skipped reload stays away.
constexpr std::chrono::milliseconds reloadDelay(10);
// For the cases that leave the page before its reload: longer than one turn of the event loop
// under load, so that the page is gone before the reload is due.
constexpr std::chrono::milliseconds pageLeftReloadDelay(100);
// The level colours the tests expect from the page: green below a warning level, orange from it,
// red from the danger level, and grey for inactive or unknown states. They are compared as exact
// QColor values, so any change of shade in the page fails these checks.
const QColor green(0xFF008000);
const QColor orange(0xFFFF8000);
const QColor red(0xFFFF0000);
const QColor grey(0xFF808080);

// Scans the application's top-level widgets and returns the first visible one of type D. Hidden or
// closed dialogs of that type are skipped, and nullptr means none is showing, which callers test
// with QVERIFY or compare to null.
template <class D> D* openDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<D*>(w); d && d->isVisible())
            return d;
    return nullptr;
}

// Builds one service object by plain concatenation: name also serves as displayName and
// lastChecked is fixed. extra is pasted before the closing brace, so it must begin with a comma,
// as in ,"pid":42, and callers pass texts that need no JSON escaping.
QByteArray serviceJson(const char* name, const char* state, const char* extra = "")
{
    return QByteArray(R"({"name":")") + name + R"(","displayName":")" + name + R"(","state":")" + state +
           R"(","lastChecked":"2026-01-05T10:00:00Z")" + extra + "}";
}

// Wraps service objects that are already JSON in the body the Services route answers with. An
// empty list gives "services":[], which the tab shows as its empty view, as countsAndCards checks
// at its end.
QByteArray listOf(const QList<QByteArray>& services, const QString& timestamp = QStringLiteral("2026-01-05T10:00:00Z"))
{
    return R"({"services":[)" + services.join(',') + R"(],"timestamp":")" + timestamp.toUtf8() + R"("})";
}
} // namespace

// Every slot gets a fresh simulator in init, and cleanup tears down every object built since. The
// clock source is the one global that tests change, and cleanup resets it, so no state passes from
// one test to the next.
class BrainPcTabsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<sim::BrainPcSimulator> m_sim;
    // Built lazily by open() unless a test first calls makeContainer with overrides of its own.
    // Each tab reads its providers from it, so it must outlive the tab held in m_tab.
    std::unique_ptr<ProviderContainer> m_c;
    // Owns the one tab under test. Resetting it destroys the widget, which some tests do on
    // purpose to leave the page before a reload is due.
    std::unique_ptr<QWidget> m_tab;

    // Points the service at the simulator's port with a 150 ms reconnect delay and adds the page
    // timings, reloadDelay by default. Extra overrides, such as a provider replaced by a test, are
    // appended after these two.
    void makeContainer(std::vector<state::Override> extra = {}, state::Override timings = pageTimings(reloadDelay))
    {
        std::vector<state::Override> overrides{simulatedService(m_sim->port(), std::chrono::milliseconds(150)),
                                               std::move(timings)};
        for (auto& o : extra)
            overrides.push_back(std::move(o));
        m_c = std::make_unique<ProviderContainer>(std::move(overrides));
    }
    // Creates the tab of type T over the container and hands it to m_tab, which deletes any tab
    // left from an earlier call. The default 1100×800 size matters to layout checks, and
    // gridBreakpoint passes its own width.
    template <class T> T* open(int width = 1100, int height = 800)
    {
        // A container made here has only the default overrides. Tests that need others call
        // makeContainer before open.
        if (!m_c)
            makeContainer();
        auto* tab = new T(*m_c);
        m_tab.reset(tab);
        tab->resize(width, height);
        tab->show();
        // Lets the tab's first build run, and its first requests go out, before the caller
        // inspects it.
        drainEvents();
        return tab;
    }
    // A null widget records a QVERIFY failure and returns from this helper only. The calling test
    // then goes on and fails at its next check.
    void click(QWidget* w)
    {
        QVERIFY(w);
        QTest::mouseClick(w, Qt::LeftButton);
        // Handlers run by the click, such as a dialog opening, take effect before the caller
        // looks.
        drainEvents();
    }
    // Sends one frame, edited from the simulator's frame by edit, which may be empty as
    // gridBreakpoint passes it. It then waits until the CPU history has grown by exactly one,
    // which shows the tab took the frame in. The count stays exact because no frames arrive other
    // than the ones pushed.
    void pushAndWait(DashboardTab* tab, const std::function<void(Json&)>& edit)
    {
        const qsizetype before = tab->history().cpuUsage.size();
        m_sim->pushText(frameText(*m_sim, edit));
        QVERIFY(waitUntil([&] { return tab->history().cpuUsage.size() == before + 1; }));
        drainEvents();
    }
    // Sends the answer the simulator holds once the request has come.
    void answerHeld()
    {
        // Waiting for the request to be held first makes sure the answer released is the one the
        // test's last step caused.
        QVERIFY(waitUntil([&] { return m_sim->heldCount() > 0; }));
        m_sim->releaseHeld();
    }
    // Makes Clock return the same instant on every read, so the times the tabs compute are exact.
    // Cleanup restores the default source by passing an empty function.
    static void fixClock(const DateTime& at)
    {
        Clock::setSource([at] { return at; });
    }

private slots:
    void init()
    {
        // A fresh simulator for each test. If start() returns 0, the test fails before any tab is
        // built.
        m_sim = std::make_unique<sim::BrainPcSimulator>();
        // Frames come only when a test pushes one; coresComeFromTheSystemInformation counts
        // exactly one history entry after one push.
        m_sim->setFrameInterval(0);
        m_sim->setTransitionMs(0);
        QVERIFY(m_sim->start() != 0);
    }
    void cleanup()
    {
        // Dialogs are top-level windows, not children of the tab. They are closed here so that a
        // dialog left open by a failed test is not found by openDialog in the next one.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog*>(w))
                w->close();
        // The tab goes first because it reads from the container. The container goes next, then
        // the queued teardown events are drained, and the simulator is destroyed last.
        m_tab.reset();
        m_c.reset();
        drainEvents(20);
        m_sim.reset();
        // An empty source puts Clock back on the real time after tests that fixed it.
        Clock::setSource({});
    }

    // ================================================================== System Monitor

    void cardAndTemperatureColours_data()
    {
        QTest::addColumn<double>("usage");
        QTest::addColumn<double>("temperature");
        QTest::addColumn<QColor>("usageColour");
        QTest::addColumn<QColor>("temperatureColour");
        // The rows straddle both boundaries: usage turns orange at 50 and red at 80, temperature
        // turns orange at 60 and red at 80. 49.9 and 59.9 stay green, and 79.9 stays orange, so
        // each boundary value belongs to the higher level.
        QTest::newRow("49.9 / 59.9") << 49.9 << 59.9 << green << green;
        QTest::newRow("50 / 60") << 50.0 << 60.0 << orange << orange;
        QTest::newRow("79.9 / 79.9") << 79.9 << 79.9 << orange << orange;
        QTest::newRow("80 / 80") << 80.0 << 80.0 << red << red;
        // Nothing caps the scale at 100: a usage of 130 is red, as 80 is.
        QTest::newRow("above 100 still red") << 130.0 << 95.0 << red << red;
    }
    void cardAndTemperatureColours()
    {
        QFETCH(double, usage);
        QFETCH(double, temperature);
        QFETCH(QColor, usageColour);
        QFETCH(QColor, temperatureColour);
        // One usage value feeds the CPU, GPU and memory, and one temperature feeds the CPU and
        // GPU, so the single expected colour is checked on every card.
        auto* tab = open<DashboardTab>();
        QVERIFY(waitUntil([&] { return m_sim->clientCount() == 1; }));
        pushAndWait(tab, [&](Json& f) {
            f["cpu"]["usage"] = usage;
            f["cpu"]["temp"] = temperature;
            f["gpu"]["usage"] = usage;
            f["gpu"]["temp"] = temperature;
            f["ram"]["percent"] = usage;
        });
        MetricCard* cpu = tab->card(QStringLiteral("CPU"));
        // The card value is the usage with one decimal and a percent sign; 50 shows as "50.0%".
        QCOMPARE(cpu->value(), formatFixedForTest(usage) + u'%');
        QCOMPARE(cpu->colour(), usageColour);
        QCOMPARE(cpu->details()[0].label, QStringLiteral("Temperature"));
        QCOMPARE(cpu->details()[0].colour, std::optional<QColor>(temperatureColour));
        QCOMPARE(tab->card(QStringLiteral("Memory"))->colour(), usageColour);
        QCOMPARE(tab->card(QStringLiteral("GPU"))->colour(), usageColour);
        QCOMPARE(tab->card(QStringLiteral("GPU"))->details()[0].colour, std::optional<QColor>(temperatureColour));
        // The network card is navy whatever the values are, having no level of its own.
        QCOMPARE(tab->card(QStringLiteral("Network"))->colour(), QColor(0xFF000080));
        // The panel's CPU Package badge follows the same temperature levels as the card's
        // Temperature detail.
        QCOMPARE(tab->temperaturePanel()->badge(QStringLiteral("CPU Package"))->colour(), temperatureColour);
        // A NaN usage falls below no level and comes out red.
        QCOMPARE(usageColor(std::nan("")), red);
    }
    // Formats the number as the card does, with one decimal: 49.9 gives "49.9", and 80 gives
    // "80.0".
    static QString formatFixedForTest(double v) { return QString::number(v, 'f', 1); }

    void cardTexts()
    {
        // With /system/info failing, the Cores line falls back to the frame, whose four per-core
        // entries give "4 cores / 4 threads".
        m_sim->setFault(Route::SystemInfo, {500, std::nullopt, 0}); // the frame's core count stands in
        auto* tab = open<DashboardTab>();
        QVERIFY(waitUntil([&] { return m_sim->clientCount() == 1; }));
        // Bytes per GiB (2^30). 32 GiB is shown as 32.0 GB, so the cards divide by this same
        // figure.
        const double GiB = 1073741824.0;
        pushAndWait(tab, [&](Json& f) {
            f["cpu"]["usage"] = 45;
            f["cpu"]["temp"] = 61.25;
            f["cpu"]["cores"] = Json::array({10, 20, 30, 40});
            f["ram"] = {{"total", 32 * GiB}, {"used", 11.5 * GiB}, {"percent", 35.9}};
            f["gpu"] = {{"usage", 12.3},
                        {"temp", 41},
                        {"vram_total", 12 * GiB},
                        {"vram_used", 2.5 * GiB},
                        {"power_watts", 55.5}};
            f["network"] = {
                {"rx_bytes_sec", 1310720}, {"tx_bytes_sec", 131072}, {"interface", "enp5s0"}, {"ip", "127.0.0.1"}};
        });
        // Renders each detail as "label: value", so that a card's details compare as one string
        // list.
        auto lines = [](MetricCard* c) {
            QStringList out;
            for (const MetricDetail& d : c->details())
                out << d.label + QStringLiteral(": ") + d.value;
            return out;
        };
        MetricCard* cpu = tab->card(QStringLiteral("CPU"));
        QCOMPARE(cpu->value(), QStringLiteral("45.0%"));
        QCOMPARE(cpu->subtitle(), QStringLiteral("AMD Ryzen 7 5700X"));
        // 61.25 °C is shown with one decimal as 61.3. The subtitle is the processor name carried
        // in the simulator's frame.
        QCOMPARE(lines(cpu), (QStringList{"Temperature: 61.3°C", "Cores: 4 cores / 4 threads"}));
        MetricCard* mem = tab->card(QStringLiteral("Memory"));
        QCOMPARE(mem->value(), QStringLiteral("35.9%"));
        // 11.5 GiB used of 32 gives the one-decimal subtitle and the two-decimal details.
        // Available is 32 − 11.5 = 20.50.
        QCOMPARE(mem->subtitle(), QStringLiteral("11.5 / 32.0 GB"));
        QCOMPARE(lines(mem), (QStringList{"Used: 11.50 GB", "Available: 20.50 GB"}));
        MetricCard* gpu = tab->card(QStringLiteral("GPU"));
        QCOMPARE(gpu->value(), QStringLiteral("12.3%"));
        // The GPU power of 55.5 W is rounded to a whole watt, 56 W, while temperatures keep one
        // decimal.
        QCOMPARE(lines(gpu), (QStringList{"Temperature: 41.0°C", "VRAM: 2.5 / 12.0 GB", "Power: 56 W"}));
        MetricCard* net = tab->card(QStringLiteral("Network"));
        // 1310720 bytes/s shows as 10.0 Mbps and 131072 as 1.00 Mbps: 131072 bytes a second make
        // each Mbps, that is bytes × 8 ÷ 1048576. The card's value is the download rate alone.
        QCOMPARE(net->value(), QStringLiteral("10.0 Mbps"));
        QCOMPARE(net->subtitle(), QStringLiteral("enp5s0"));
        QCOMPARE(lines(net), (QStringList{"Download: 10.00 Mbps", "Upload: 1.00 Mbps", "IP Address: 127.0.0.1"}));
        // The Download detail is drawn green and the Upload detail orange.
        QCOMPARE(net->details()[0].colour, std::optional<QColor>(green));
        QCOMPARE(net->details()[1].colour, std::optional<QColor>(orange));
    }

    void coresComeFromTheSystemInformation_data()
    {
        // An empty value keeps the simulator's own /system/info answer; a value replaces its body.
        QTest::addColumn<std::optional<QByteArray>>("info"); // none: the simulator's own
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("line");
        QTest::newRow("reported counts") << std::optional<QByteArray>() << 200 << "Cores: 8 cores / 16 threads";
        // Only cores are reported: the count of 6 comes from the info, and threads fall back to
        // the frame's count of 4.
        QTest::newRow("threads not reported")
            << std::optional<QByteArray>(R"({"hostname":"h","cpu_cores":6})") << 200 << "Cores: 6 cores / 4 threads";
        // A string and a fraction are not whole numbers, so both counts fall back to the frame's
        // 4.
        QTest::newRow("not whole numbers") << std::optional<QByteArray>(R"({"cpu_cores":"eight","cpu_threads":15.5})")
                                           << 200 << "Cores: 4 cores / 4 threads";
        // A 500 yields no info at all, and the frame's count stands for both.
        QTest::newRow("request failed") << std::optional<QByteArray>() << 500 << "Cores: 4 cores / 4 threads";
    }
    void coresComeFromTheSystemInformation()
    {
        QFETCH(std::optional<QByteArray>, info);
        QFETCH(int, status);
        QFETCH(QString, line);
        // The reported-counts row leaves the route unfaulted, so the simulator's stock answer is
        // used.
        if (info || status != 200)
            m_sim->setFault(Route::SystemInfo, {status, info, 0});
        auto* tab = open<DashboardTab>();
        QVERIFY(waitUntil([&] { return m_sim->clientCount() == 1; }));
        // Four per-core entries in the frame; the record keeps counting them.
        pushAndWait(tab, [](Json& f) { f["cpu"]["cores"] = Json::array({10, 20, 30, 40}); });
        // Exactly one frame has been taken in, so the card shows that frame's count when no info
        // overrides it.
        QCOMPARE(tab->history().cpuUsage.size(), 1);
        // The Cores line can change once /system/info settles, so the card is read only after the
        // request has finished.
        QVERIFY(waitUntil([&] { return !m_c->read(systemInfoProvider).isLoading(); }));
        drainEvents();
        MetricCard* cpu = tab->card(QStringLiteral("CPU"));
        // Waits until the card holds both details, with Cores second, before comparing its text.
        QVERIFY(waitUntil([&] { return cpu->details().size() == 2 && cpu->details()[1].label == "Cores"; }));
        QCOMPARE(cpu->details()[1].label + QStringLiteral(": ") + cpu->details()[1].value, line);
        // The stream's own core count stays 4 whatever the info said; the info changes only what
        // the card shows.
        QCOMPARE(m_c->read(brainMetricsStreamProvider).value().cpu().coreCount(), 4);
    }

    void gridBreakpoint_data()
    {
        // The grid has two columns up to a width of 1200 and four from 1201 on. The 800 row checks
        // that narrower widths stay at two.
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("1200: two") << 1200 << 2;
        QTest::newRow("1201: four") << 1201 << 4;
        QTest::newRow("800: two") << 800 << 2;
    }
    void gridBreakpoint()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        auto* tab = open<DashboardTab>(width, 900);
        QVERIFY(waitUntil([&] { return m_sim->clientCount() == 1; }));
        // One frame moves the tab from its loading view to the cards.
        pushAndWait(tab, {});
        QCOMPARE(tab->gridColumns(), columns);
        const QRect first = tab->card(QStringLiteral("CPU"))->geometry();
        const QRect second = tab->card(QStringLiteral("Memory"))->geometry();
        const QRect third = tab->card(QStringLiteral("GPU"))->geometry();
        // The gap between neighbouring cards is 12 px. It is Memory's left edge minus CPU's right
        // edge minus one, since QRect::right() is the last pixel inside the rect.
        QCOMPARE(second.left() - first.right() - 1, 12);
        // Cards keep a width to height ratio of 3:2 within a pixel of rounding; for example, a
        // card 300 px wide is 200 px high.
        QVERIFY(std::abs(first.width() / 1.5 - first.height()) <= 1.0);
        // With two columns GPU wraps to a second row 12 px below CPU; with four columns it shares
        // CPU's row.
        if (columns == 2)
            QCOMPARE(third.top() - first.bottom() - 1, 12);
        else
            QCOMPARE(third.top(), first.top());
        if (width == 1201)
            saveScreenshot(tab, QStringLiteral("brain_pc_monitor_four_columns"));
    }

    void firstSampleShowsChipsAndSinglePoints()
    {
        auto* tab = open<DashboardTab>();
        // The tab shows its loading view until the first frame comes.
        QCOMPARE(tab->body(), DashboardTab::Body::loading);
        QVERIFY(waitUntil([&] { return m_sim->clientCount() == 1; }));
        // Only the per-core temperatures are edited; the rest of the frame is the simulator's.
        pushAndWait(tab, [](Json& f) { f["temps"]["cpu_cores"] = Json::array({45.4, 61, 80.2}); });
        QCOMPARE(tab->body(), DashboardTab::Body::dashboard);
        // The charts' title counts the samples kept: one after the first frame.
        QCOMPARE(tab->chartsTitle(), QStringLiteral("Performance History (Last 1 samples)"));
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(tab->charts()[i]->data().size(), 1);
            // A single point spans no time, so the x range collapses to (0, 0) on each of the
            // first three charts.
            QCOMPARE(tab->charts()[i]->xRange(), std::pair(0.0, 0.0));
        }
        const auto chips = tab->temperaturePanel()->chips();
        QCOMPARE(chips.size(), 3);
        // Chip texts round to whole degrees: 45.4 shows as 45, and 80.2 as 80.
        QCOMPARE(chips[0]->text(), QStringLiteral("Core 0: 45°"));
        QCOMPARE(chips[1]->text(), QStringLiteral("Core 1: 61°"));
        QCOMPARE(chips[2]->text(), QStringLiteral("Core 2: 80°"));
        // The chips follow the temperature levels: 45 is green, 61 orange, and 80.2 red.
        QCOMPARE(chips[0]->colour(), green);
        QCOMPARE(chips[1]->colour(), orange);
        QCOMPARE(chips[2]->colour(), red);
        // The stream always brings a motherboard temperature and no disk temperatures.
        QCOMPARE(tab->temperaturePanel()->rowLabels(), (QStringList{"CPU Package", "GPU", "Motherboard"}));
        QVERIFY(!tab->temperaturePanel()->showsStorageHeading());
    }

    void temperaturePanelRows()
    {
        // Built straight from a TemperatureMetrics with no server. With no motherboard reading, no
        // cores and no disks, only the CPU Package and GPU rows are shown.
        TemperaturePanel bare(TemperatureMetrics(61.5, 50, std::nullopt, {}, RealMap()));
        QCOMPARE(bare.rowLabels(), (QStringList{"CPU Package", "GPU"}));
        QVERIFY(!bare.showsStorageHeading());
        // 61.5 lies between 60 and 80, hence orange, and the badge shows it with one decimal and
        // °C.
        QCOMPARE(bare.badge(QStringLiteral("CPU Package"))->text(), QStringLiteral("61.5°C"));
        QCOMPARE(bare.badge(QStringLiteral("CPU Package"))->colour(), orange);

        // A motherboard reading and two disks each add a row, the disks under a storage heading in
        // the order given. Two core readings give two chips.
        TemperaturePanel full(TemperatureMetrics(45, 50, 36.0, {40, 41}, RealMap{{"nvme0n1", 41.0}, {"sda", 34.0}}));
        QCOMPARE(full.rowLabels(), (QStringList{"CPU Package", "GPU", "Motherboard", "nvme0n1", "sda"}));
        QVERIFY(full.showsStorageHeading());
        QCOMPARE(full.chips().size(), 2);
        // A new sample of the same shape updates in place; another shape rebuilds.
        full.setTemperatures(TemperatureMetrics(82, 50, 36.0, {40, 90}, RealMap{{"nvme0n1", 41.0}, {"sda", 34.0}}));
        // 82 crosses 80, so the badge turns red. Core 1 at 90 shows in the chip that was already
        // there.
        QCOMPARE(full.badge(QStringLiteral("CPU Package"))->colour(), red);
        QCOMPARE(full.chips()[1]->text(), QStringLiteral("Core 1: 90°"));
        // Without the motherboard and the disks the rows shrink back, and a single core reading
        // leaves one chip.
        full.setTemperatures(TemperatureMetrics(45, 50, std::nullopt, {40}, RealMap()));
        QCOMPARE(full.rowLabels(), (QStringList{"CPU Package", "GPU"}));
        QCOMPARE(full.chips().size(), 1);
        // Sized to its own height hint, 500 px wide, for the screenshot.
        full.resize(500, full.sizeHint().height());
        saveScreenshot(&full, QStringLiteral("brain_pc_temperature_panel"));
    }

    void statusBar_data()
    {
        QTest::addColumn<int>("state"); // -1: none yet
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("colour");
        // Each state maps to a fixed text and colour: disconnected grey, connecting orange,
        // connected green and error red.
        QTest::newRow("disconnected") << int(BrainConnectionState::disconnected) << "Disconnected" << grey;
        QTest::newRow("connecting") << int(BrainConnectionState::connecting) << "Connecting..." << orange;
        QTest::newRow("connected") << int(BrainConnectionState::connected) << "Connected to Brain PC" << green;
        QTest::newRow("error") << int(BrainConnectionState::error) << "Connection Error" << red;
        // With no state there is no bar, so text and colour are not compared.
        QTest::newRow("no state yet") << -1 << QString() << QColor();
    }
    void statusBar()
    {
        QFETCH(int, state);
        QFETCH(QString, text);
        QFETCH(QColor, colour);
        // Replaces the connection-state stream with one that emits the row's state once, or
        // nothing for -1. state is captured by value, so the stream keeps its own copy.
        makeContainer({brainConnectionStateProvider.overrideWith(
            [state](state::Ref&, state::StreamSink<BrainConnectionState> sink) {
                if (state >= 0)
                    sink.add(BrainConnectionState(state));
            })});
        auto* tab = open<DashboardTab>();
        drainEvents();
        // Whether a bar shows follows only whether a state arrived.
        QCOMPARE(tab->hasStatusBar(), state >= 0);
        if (state < 0)
            return;
        QCOMPARE(tab->statusText(), text);
        QCOMPARE(tab->statusColour(), colour);
    }

    void failedStreamShowsTheErrorViewAndRetries()
    {
        // The counter is shared by every copy of the builder, so each build of the stream is
        // counted.
        auto builds = std::make_shared<int>(0);
        makeContainer(
            {brainMetricsStreamProvider.overrideWith([builds](state::Ref&, state::StreamSink<HardwareMetrics> sink) {
                ++*builds;
                // Every build fails at once with the same exception, so the tab lands in its error
                // view each time.
                sink.addError(std::make_exception_ptr(Exception(QStringLiteral("stream broke"))));
            })});
        auto* tab = open<DashboardTab>();
        drainEvents();
        QCOMPARE(tab->body(), DashboardTab::Body::error);
        QCOMPARE(tab->errorView()->title(), QStringLiteral("Failed to connect to Brain PC"));
        // The error text is the exception's own text with "Exception: " in front.
        QCOMPARE(tab->errorText(), QStringLiteral("Exception: stream broke"));
        saveScreenshot(tab, QStringLiteral("brain_pc_monitor_error"));
        // Connections before the retry, to show that Retry reconnects the service itself and not
        // only the stream.
        const int accepted = m_sim->connectionsAccepted();
        click(tab->errorView()->button());
        // The button keeps its label after a retry that fails again.
        QCOMPARE(tab->errorView()->button()->label(), QStringLiteral("Retry Connection"));
        QVERIFY(waitUntil([&] { return *builds == 2; }));                                 // the stream again
        QVERIFY(waitUntil([&] { return m_sim->connectionsAccepted() == accepted + 1; })); // and connect itself
    }

    // ================================================================== Services Control

    void countsAndCards()
    {
        // Five services cover every state. Only a carries the optional pid, uptime, cpuPercent and
        // memoryMb fields, and only e an error message.
        m_sim->setFault(
            Route::Services,
            {200,
             listOf({serviceJson("a", "running", R"(,"pid":42,"uptime":"1:00:00","cpuPercent":3,"memoryMb":256.25)"),
                     serviceJson("b", "running"), serviceJson("c", "stopped"), serviceJson("d", "starting"),
                     serviceJson("e", "error", R"(,"errorMessage":"CUDA out of memory")")}),
             0});
        auto* tab = open<ServicesTab>();
        QVERIFY(waitUntil([&] { return tab->body() == ServicesTab::Body::list; }));
        // The badges count running, stopped and error services; d, which is starting, falls under
        // none of them.
        QCOMPARE(tab->badges(), (QStringList{"Running: 2", "Stopped: 1", "Error: 1"}));
        QCOMPARE(tab->cards().size(), 5);

        ServiceControlWidget* a = tab->card(QStringLiteral("a"));
        // The optional fields become lines in a fixed order: uptime, PID, CPU, memory. 3 shows as
        // 3.0%, and 256.25 as 256.3 MB.
        QCOMPARE(a->infoLines(), (QStringList{"Uptime: 1:00:00", "PID: 42", "CPU: 3.0%", "Memory: 256.3 MB"}));
        QStringList labels;
        for (Win98Button* b : a->buttons())
            labels << b->label();
        // A running service offers Stop and Restart, with Stop marked as dangerous.
        QCOMPARE(labels, (QStringList{"Stop", "Restart"}));
        QVERIFY(a->button(QStringLiteral("Stop"))->isDanger());
        QVERIFY(tab->card(QStringLiteral("b"))->infoLines().isEmpty()); // no optional fields, no lines
        QVERIFY(tab->card(QStringLiteral("d"))->buttons().isEmpty());   // starting: no buttons
        ServiceControlWidget* e = tab->card(QStringLiteral("e"));
        // A service in error offers Start alone and shows its message.
        QCOMPARE(e->buttons().size(), 1);
        QCOMPARE(e->buttons()[0]->label(), QStringLiteral("Start"));
        QCOMPARE(e->errorMessageShown(), QStringLiteral("CUDA out of memory"));
        // stateText and stateColour are static, so states that no listed service is in are checked
        // directly.
        QCOMPARE(ServiceControlWidget::stateText(ServiceState::stopping), QStringLiteral("STOPPING"));
        QCOMPARE(ServiceControlWidget::stateColour(ServiceState::stopping), orange);
        QCOMPARE(ServiceControlWidget::stateColour(ServiceState::unknown), grey);
        saveScreenshot(tab, QStringLiteral("brain_pc_services_counts"));

        // After a refresh with an empty list, the tab shows its empty view.
        m_sim->setFault(Route::Services, {200, listOf({}), 0});
        click(tab->findChild<Win98Button*>(QStringLiteral("refreshServices")));
        QVERIFY(waitUntil([&] { return tab->body() == ServicesTab::Body::empty; }));
    }

    void ageOfTheList_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<bool>("utc");
        QTest::addColumn<QString>("text");
        // Under a minute the age is given in seconds.
        QTest::newRow("45 s") << qint64(45) << true << "45s ago";
        QTest::newRow("59 s") << qint64(59) << true << "59s ago";
        // 125.5 s gives whole minutes only: 2m.
        QTest::newRow("125 s") << qint64(125) << true << "2m ago";
        // One second short of an hour still reads in minutes.
        QTest::newRow("3599 s") << qint64(3599) << false << "59m ago";
        // From an hour on, the age gives way to the stamp's time of day, 07:05 in both the UTC and
        // the local row.
        QTest::newRow("3600 s, UTC") << qint64(3600) << true << "07:05";
        QTest::newRow("3600 s, local") << qint64(3600) << false << "07:05";
        // A stamp ahead of the clock gives a negative age. −5.5 s shows as −5s, so seconds are cut
        // toward zero rather than floored.
        QTest::newRow("ahead of the clock") << qint64(-5) << true << "-5s ago";
        // 0.5 s is cut down to 0s.
        QTest::newRow("half a second") << qint64(0) << true << "0s ago";
    }
    void ageOfTheList()
    {
        QFETCH(qint64, seconds);
        QFETCH(bool, utc);
        QFETCH(QString, text);
        // The stamp is built in UTC or in local time, as the row says; both name 07:05 on 5
        // January.
        const DateTime stamp = utc ? DateTime::utc(2026, 1, 5, 7, 5) : DateTime::local(2026, 1, 5, 7, 5);
        // The clock is set half a second beyond the whole offset, away from zero, so each row also
        // checks how a fraction is cut. For example, 125 becomes 125.5 s, which still reads 2m.
        fixClock(stamp.addSeconds(seconds).addMicroseconds(seconds >= 0 ? 500000 : -500000).toLocal());
        // _formatTime reads Clock, so the fixed clock makes the expected text exact.
        QCOMPARE(ServicesTab::_formatTime(stamp), text);
    }

    void lastCheckedAdvancesWhileShown()
    {
        // Held in a shared pointer so that the clock source and the test change the same instant.
        auto now = std::make_shared<DateTime>(DateTime::utc(2026, 1, 5, 10, 0, 10));
        Clock::setSource([now] { return *now; });
        m_sim->setFault(Route::Services, {200, listOf({serviceJson("a", "running")}), 0});
        // Short page timings, so the age label moves on within the waits below.
        makeContainer({}, pageTimings(std::chrono::milliseconds(40), std::chrono::milliseconds(20)));
        auto* tab = open<ServicesTab>();
        QVERIFY(waitUntil([&] { return tab->body() == ServicesTab::Body::list; }));
        // The list was checked at 10:00:00 UTC and the clock reads 10:00:10, hence 10s.
        QCOMPARE(tab->lastChecked(), QStringLiteral("Last checked: 10s ago"));
        *now = now->addSeconds(35);
        // 35 s later the label moves on by itself, with no new fetch.
        QVERIFY(waitUntil([&] { return tab->lastChecked() == QStringLiteral("Last checked: 45s ago"); }));
        *now = now->addSeconds(80);
        // 80 s more makes 125 s, shown as 2m.
        QVERIFY(waitUntil([&] { return tab->lastChecked() == QStringLiteral("Last checked: 2m ago"); }));
        // Hidden, it waits; shown again it is up to date at once.
        tab->hide();
        *now = now->addSeconds(3600);
        // Shown again an hour later, it reads 10:00 at once with no wait, so the text is brought
        // up to date when the tab is shown.
        tab->show();
        QCOMPARE(tab->lastChecked(), QStringLiteral("Last checked: 10:00"));
        QCOMPARE(requestsTo(*m_sim, Route::Services), 1); // the age moves, the list is not fetched again
    }

    void serverTextsShowAsPlainText()
    {
        // Each of these strings would change what is drawn if a label took it as rich text; every
        // one must appear exactly as typed.
        const QString bold = QStringLiteral("<b>svc</b>");
        const QString image = QStringLiteral("<img src='file:///nonexistent/x.png'>");
        m_sim->setFault(
            Route::Services,
            {200,
             listOf({QByteArray(R"({"name":"<b>svc</b>","displayName":"<img src='file:///nonexistent/x.png'>",)"
                                R"("state":"error","lastChecked":"2026-01-05T10:00:00Z",)"
                                R"("errorMessage":"<i>bad</i> &amp; worse","uptime":"<u>1h</u>"})")}),
             0});
        // The failure message of the action answer also carries markup, and it is shown as the
        // card's result.
        m_sim->setFault(Route::ServiceAction,
                        {200,
                         QByteArray(R"({"success":false,"serviceName":"<b>svc</b>","action":"start",)"
                                    R"("message":"<font color=red>no</font>"})"),
                         0});
        auto* services = open<ServicesTab>();
        QVERIFY(waitUntil([&] { return services->body() == ServicesTab::Body::list; }));
        // shownLiterally must find each string shown as its literal characters.
        for (const QString& text : {bold, image, QStringLiteral("<i>bad</i> &amp; worse"), QStringLiteral("<u>1h</u>")})
            QVERIFY2(shownLiterally(services, text), qPrintable(text));
        // The card is found by its name, which is the markup string itself.
        click(services->card(bold)->button(QStringLiteral("Start")));
        QVERIFY(waitUntil([&] { return !services->card(bold)->resultText().isEmpty(); }));
        QVERIFY(shownLiterally(services, QStringLiteral("<font color=red>no</font>")));
        saveScreenshot(services, QStringLiteral("brain_pc_services_plain_text"));

        m_sim->setFault(Route::Containers,
                        {200,
                         QByteArray(R"({"containers":[{"id":"<b>id</b>","name":"<b>c</b>",)"
                                    R"("image":"<img src='x.png'>","state":"exited","status":"<i>Exited</i>"}]})"),
                         0});
        auto* docker = open<DockerTab>();
        QVERIFY(waitUntil([&] { return docker->body() == DockerTab::Body::list; }));
        for (const QString& text : {QStringLiteral("<b>c</b>"), QStringLiteral("<img src='x.png'>"),
                                    QStringLiteral("<i>Exited</i>"), QStringLiteral("<b>id</b>")})
            QVERIFY2(shownLiterally(docker, text), qPrintable(text));
        // The container has exited, so its action is Start and asks for confirmation, whose
        // message quotes the name as typed.
        click(docker->actionButton(QStringLiteral("<b>id</b>")));
        auto* confirm = openDialog<ConfirmDialog>();
        QVERIFY(confirm);
        QVERIFY(shownLiterally(confirm, QStringLiteral("Start container \"<b>c</b>\"?")));
        click(confirm->cancelButton());
        // The logs request fails with a markup body; whatever the dialog's error text holds must
        // also show literally.
        m_sim->setFault(Route::ContainerLogs, {500, QByteArray("<b>boom</b>"), 0});
        click(docker->logsButton(QStringLiteral("<b>id</b>")));
        auto* logs = openDialog<DockerLogsDialog>();
        QVERIFY(logs);
        QVERIFY(shownLiterally(logs, QStringLiteral("Logs: <b>c</b>")));
        QVERIFY(waitUntil([&] { return logs->body() == DockerLogsDialog::Body::error; }));
        QVERIFY(shownLiterally(logs, logs->errorText()));
    }

    void actionMakesEveryCardInertThenShowsItsResult()
    {
        // The action request is held by the simulator until released, which keeps the action in
        // flight.
        m_sim->setFault(Route::ServiceAction, {std::nullopt, std::nullopt, 0, true});
        auto* tab = open<ServicesTab>();
        QVERIFY(waitUntil([&] { return tab->body() == ServicesTab::Body::list; }));
        // List fetches so far, so that the reload after the action can be seen.
        const int lists = requestsTo(*m_sim, Route::Services);
        ServiceControlWidget* api = tab->card(QStringLiteral("korvane-api"));
        ServiceControlWidget* redis = tab->card(QStringLiteral("redis-server"));
        click(api->button(QStringLiteral("Restart")));
        drainEvents();
        // While one action runs, every card shows progress, not only the clicked one, and no
        // card's buttons have press handlers.
        for (ServiceControlWidget* card : tab->cards()) {
            QVERIFY(card->showsProgress());
            for (Win98Button* b : card->buttons())
                QVERIFY(!b->hasOnPressed());
        }
        saveScreenshot(tab, QStringLiteral("brain_pc_services_action_running"));
        click(redis->button(QStringLiteral("Start"))); // does nothing
        // Releasing the held action lets its result come back.
        answerHeld();
        QVERIFY(waitUntil([&] { return !api->showsProgress(); }));
        // Only the first action reached the server; the click on the inert card sent nothing.
        QCOMPARE(requestsTo(*m_sim, Route::ServiceAction), 1);
        // The result text comes from the server's answer and is green for a success.
        QCOMPARE(api->resultText(), QStringLiteral("Korvane API restarted"));
        QCOMPARE(api->resultColour(), green);
        QCOMPARE(redis->resultText(), QString());
        // Once the action is done, the other cards get their handlers back.
        QVERIFY(redis->button(QStringLiteral("Start"))->hasOnPressed());

        // A moment later (2 s in the product) the list is fetched again; the cards stay and so
        // does the result.
        QVERIFY(waitUntil([&] { return requestsTo(*m_sim, Route::Services) == lists + 1; }));
        // A last-checked text shows again once the reloaded list is in.
        QVERIFY(waitUntil([&] { return !tab->lastChecked().isEmpty(); }));
        drainEvents(10);
        // The same card object as before: the reload updates cards in place, so the result shown
        // stays.
        QCOMPARE(tab->card(QStringLiteral("korvane-api")), api);
        QCOMPARE(api->resultText(), QStringLiteral("Korvane API restarted"));
    }

    void actionResults_data()
    {
        QTest::addColumn<std::optional<int>>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("colour");
        // Without a message, a success shows "Success" in green and a failure shows "Failed" in
        // red.
        QTest::newRow("success without a message")
            << std::optional<int>(200) << QByteArray(R"({"success":true,"serviceName":"korvane-api","action":"stop"})")
            << "Success" << green;
        QTest::newRow("failure without a message")
            << std::optional<int>(200) << QByteArray(R"({"success":false,"serviceName":"korvane-api","action":"stop"})")
            << "Failed" << red;
        // A 503 with no body becomes an error whose text nests the exception's text after "Error:
        // ".
        QTest::newRow("status 503") << std::optional<int>(503) << QByteArray()
                                    << "Error: Exception: Service action failed: 503" << red;
    }
    void actionResults()
    {
        QFETCH(std::optional<int>, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        QFETCH(QColor, colour);
        // An empty body in a row means the simulator's body is not replaced.
        m_sim->setFault(Route::ServiceAction,
                        {status, body.isEmpty() ? std::nullopt : std::optional<QByteArray>(body), 0});
        auto* tab = open<ServicesTab>();
        QVERIFY(waitUntil([&] { return tab->body() == ServicesTab::Body::list; }));
        ServiceControlWidget* api = tab->card(QStringLiteral("korvane-api"));
        click(api->button(QStringLiteral("Stop"))); // no confirmation
        QVERIFY(waitUntil([&] { return !api->resultText().isEmpty(); }));
        QCOMPARE(api->resultText(), text);
        QCOMPARE(api->resultColour(), colour);
        // The result shows on the acted-on card only.
        for (ServiceControlWidget* other : tab->cards())
            if (other != api)
                QCOMPARE(other->resultText(), QString());
    }

    void reloadAfterAnActionIsSkippedOnceThePageIsGone()
    {
        // A reload delay of 100 ms, long enough for the page to be gone before the reload is due.
        makeContainer({}, pageTimings(pageLeftReloadDelay));
        auto* tab = open<ServicesTab>();
        QVERIFY(waitUntil([&] { return tab->body() == ServicesTab::Body::list; }));
        const int lists = requestsTo(*m_sim, Route::Services);
        ServiceControlWidget* api = tab->card(QStringLiteral("korvane-api"));
        click(api->button(QStringLiteral("Restart")));
        // The page is left in the same turn as the result shows.
        QVERIFY(waitUntil([&] {
            // Destroying the tab inside the wait's own check, as soon as the result shows, leaves
            // the page in the same turn of the event loop in which the result arrived.
            if (m_tab && !api->resultText().isEmpty())
                m_tab.reset();
            return !m_tab;
        }));
        // Twice the reload delay: a reload still scheduled would have been fetched by then.
        QTest::qWait(2 * pageLeftReloadDelay.count());
        QCOMPARE(requestsTo(*m_sim, Route::Services), lists);
    }

    // ================================================================== Docker Control

    void runningStatesAndIds()
    {
        // A 64-character id whose first 12 characters are the ones the card shows as its ID.
        const QString longId = QString(64, u'a').replace(0, 12, QStringLiteral("0123456789ab"));
        // Builds a container entry whose image is "img:" followed by the state, so the Image line
        // shows which entry it is.
        auto container = [](const QString& id, const char* state) {
            return QStringLiteral(R"({"id":"%1","name":"c-%1","image":"img:%2","state":"%2","status":"s"})")
                .arg(id, QLatin1String(state));
        };
        // Three entries in differently cased running states, and three in states that are not
        // running.
        const QStringList list{container(longId, "running"),
                               container(QStringLiteral("b1"), "Running"),
                               container(QStringLiteral("b2"), "RUNNING"),
                               container(QStringLiteral("deadbeef"), "exited"),
                               container(QStringLiteral("b4"), "paused"),
                               container(QStringLiteral("b5"), "restarting")};
        m_sim->setFault(Route::Containers,
                        {200, QStringLiteral(R"({"containers":[%1]})").arg(list.join(u',')).toUtf8(), 0});
        auto* tab = open<DockerTab>();
        QVERIFY(waitUntil([&] { return tab->body() == DockerTab::Body::list; }));
        // Any casing of running counts as running: a green dot and a dangerous Stop.
        for (const QString& id : {longId, QStringLiteral("b1"), QStringLiteral("b2")}) {
            QCOMPARE(tab->dotColour(id), green);
            QCOMPARE(tab->actionButton(id)->label(), QStringLiteral("Stop"));
            QVERIFY(tab->actionButton(id)->isDanger());
        }
        // Exited, paused and restarting all count as not running: a grey dot and Start.
        for (const QString& id : {QStringLiteral("deadbeef"), QStringLiteral("b4"), QStringLiteral("b5")}) {
            QCOMPARE(tab->dotColour(id), grey);
            QCOMPARE(tab->actionButton(id)->label(), QStringLiteral("Start"));
            QVERIFY(!tab->actionButton(id)->isDanger());
        }
        // The details come in the order Image, State, Status, ID, and the 64-character id is cut
        // to its first 12 characters.
        QCOMPARE(tab->detailLines(longId),
                 (QStringList{"Image: img:running", "State: running", "Status: s", "ID: 0123456789ab"}));
        // An id of 8 characters is shown whole.
        QCOMPARE(tab->detailLines(QStringLiteral("deadbeef")).last(), QStringLiteral("ID: deadbeef"));

        m_sim->setFault(Route::Containers, {200, QByteArray(R"({"containers":[]})"), 0});
        click(tab->findChild<Win98Button*>(QStringLiteral("refreshContainers")));
        QVERIFY(waitUntil([&] { return tab->body() == DockerTab::Body::empty; }));
    }

    void cancelSendsNothing()
    {
        auto* tab = open<DockerTab>();
        QVERIFY(waitUntil([&] { return tab->body() == DockerTab::Body::list; }));
        // This is the simulator's running container, so the dialog asks to stop it.
        click(tab->actionButton(QStringLiteral("5b0d9e7716aa")));
        auto* dialog = openDialog<ConfirmDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Stop Container"));
        QCOMPARE(dialog->messageLabel()->text(), QStringLiteral("Stop container \"redis\"?"));
        QCOMPARE(dialog->confirmButton()->text(), QStringLiteral("Confirm"));
        // The confirm button keeps the theme's silver even for Stop, while the card's Stop button
        // is marked as dangerous.
        QCOMPARE(dialog->confirmButton()->background(), QColor(Win98AdminTheme::silver)); // not red, Stop included
        dialog->resize(dialog->sizeHint());
        saveScreenshot(dialog, QStringLiteral("brain_pc_confirm_container_stop"));
        // Reloads counted after the list has come in.
        const int lists = requestsTo(*m_sim, Route::Containers);
        click(dialog->cancelButton());
        // Four reload delays, long enough for a reload to have happened if Cancel had scheduled
        // one.
        QTest::qWait(4 * reloadDelay.count());
        QCOMPARE(requestsTo(*m_sim, Route::ContainerAction), 0);
        QCOMPARE(requestsTo(*m_sim, Route::Containers), lists);
        QCOMPARE(tab->body(), DockerTab::Body::list);
    }

    void confirmReloadsAfterTheDelay()
    {
        // Long enough to see that the reload waits for the request (1 s in the product).
        makeContainer({}, pageTimings(std::chrono::milliseconds(200)));
        auto* tab = open<DockerTab>();
        QVERIFY(waitUntil([&] { return tab->body() == DockerTab::Body::list; }));
        // The simulator's stopped container, so its action is Start.
        const QString grafana = QStringLiteral("c2f7e13b9d04");
        click(tab->actionButton(grafana));
        auto* dialog = openDialog<ConfirmDialog>();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Start Container"));
        QCOMPARE(dialog->messageLabel()->text(), QStringLiteral("Start container \"grafana\"?"));
        const int lists = requestsTo(*m_sim, Route::Containers);
        m_sim->setFault(Route::Containers,
                        {std::nullopt, std::nullopt, 0, true}); // held: the reload's loading view lasts
        click(dialog->confirmButton());
        // The action request goes out at once on confirm.
        QVERIFY(waitUntil([&] { return requestsTo(*m_sim, Route::ContainerAction) == 1; }));
        // The path is /docker/, then the container id, then the action.
        QCOMPARE(requestsOf(*m_sim, Route::ContainerAction)[0].rawPath, QByteArray("/docker/c2f7e13b9d04/start"));
        // The reload does not go out with the action; it waits for the delay.
        QCOMPARE(requestsTo(*m_sim, Route::Containers), lists);
        QCOMPARE(tab->actionButton(grafana)->label(), QStringLiteral("Start")); // the page shows no outcome
        // After the delay the reload starts, and its held answer keeps the loading view up.
        QVERIFY(waitUntil([&] { return tab->body() == DockerTab::Body::loading; }));
        answerHeld();
        QVERIFY(waitUntil([&] { return tab->body() == DockerTab::Body::list; }));
        QCOMPARE(requestsTo(*m_sim, Route::Containers), lists + 1);
        // The reloaded list shows the container started: Stop and a green dot.
        QCOMPARE(tab->actionButton(grafana)->label(), QStringLiteral("Stop"));
        QCOMPARE(tab->dotColour(grafana), green);
    }

    // A refused action is told on the page in a red bar (and still written to the console); the
    // list reloads as after any action.
    void failedActionShowsARedBarAndStillReloads()
    {
        // Every container action is answered with 404.
        m_sim->setFault(Route::ContainerAction, {404, std::nullopt, 0});
        DebugConsoleCapture console;
        auto* tab = open<DockerTab>();
        QVERIFY(waitUntil([&] { return tab->body() == DockerTab::Body::list; }));
        const int lists = requestsTo(*m_sim, Route::Containers);
        click(tab->actionButton(QStringLiteral("5b0d9e7716aa")));
        click(openDialog<ConfirmDialog>()->confirmButton());
        // The message nests the request's exception inside the action's exception, each adding its
        // own prefix.
        const QString failure =
            QStringLiteral("Exception: Failed to stop container: Exception: Failed to stop container: 404");
        // SnackBar::current finds the bar shown over the tab, if any.
        QVERIFY(waitUntil([&] { return SnackBar::current(tab) != nullptr; }));
        QCOMPARE(SnackBar::current(tab)->text(), failure);
        QCOMPARE(SnackBar::current(tab)->background(), red);
        // The bar is red and shown for 3000 ms.
        QCOMPARE(SnackBar::current(tab)->durationMs(), 3000);
        // The same text goes to the debug console after the "[BrainAPI] " prefix.
        QVERIFY(console.contains(QStringLiteral("[BrainAPI] ") + failure));
        // The list reloads even though the action failed.
        QVERIFY(waitUntil([&] { return requestsTo(*m_sim, Route::Containers) == lists + 1; }));
        // Dismissed so that the check for no bar further down is not met by this one.
        SnackBar::current(tab)->dismiss();

        // A request that succeeds shows no bar.
        m_sim->clearFaults();
        // With the faults cleared, the test waits for the list before clicking again.
        QVERIFY(waitUntil([&] { return tab->body() == DockerTab::Body::list; }));
        drainEvents();
        click(tab->actionButton(QStringLiteral("5b0d9e7716aa")));
        click(openDialog<ConfirmDialog>()->confirmButton());
        QVERIFY(waitUntil([&] { return requestsTo(*m_sim, Route::ContainerAction) == 2; }));
        // The second action's reload.
        QVERIFY(waitUntil([&] { return requestsTo(*m_sim, Route::Containers) == lists + 2; }));
        drainEvents();
        QVERIFY(!SnackBar::current(tab));
    }

    void reloadIsSkippedWhenThePageIsLeft()
    {
        // The Docker reload is timed from the click.
        makeContainer({}, pageTimings(pageLeftReloadDelay));
        auto* tab = open<DockerTab>();
        QVERIFY(waitUntil([&] { return tab->body() == DockerTab::Body::list; }));
        click(tab->actionButton(QStringLiteral("5b0d9e7716aa")));
        // Reloads counted once the dialog is up and before the action is sent.
        const int lists = requestsTo(*m_sim, Route::Containers);
        click(openDialog<ConfirmDialog>()->confirmButton());
        // The page is destroyed right after confirming, well before the 100 ms delay runs out.
        m_tab.reset();
        QTest::qWait(2 * pageLeftReloadDelay.count());
        QCOMPARE(requestsTo(*m_sim, Route::Containers), lists);
        // The action itself is still sent; only the reload is dropped.
        QCOMPARE(requestsTo(*m_sim, Route::ContainerAction), 1);
    }

    void logsDialogClosesFromTheKeyboard_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Space") << int(Qt::Key_Space);
        QTest::newRow("Enter") << int(Qt::Key_Return);
    }
    void logsDialogClosesFromTheKeyboard()
    {
        QFETCH(int, key);
        auto* tab = open<DockerTab>();
        QVERIFY(waitUntil([&] { return tab->body() == DockerTab::Body::list; }));
        click(tab->logsButton(QStringLiteral("5b0d9e7716aa")));
        // A QPointer turns null if closing deletes the dialog, so the later check holds whether it
        // is deleted or only hidden.
        QPointer<DockerLogsDialog> dialog = openDialog<DockerLogsDialog>();
        QVERIFY(dialog);
        // Key clicks go to the active window, so the test waits up to waitMs(5000) for the dialog
        // to become active.
        QVERIFY(QTest::qWaitForWindowActive(dialog, korvane::test::waitMs(5000)));
        QVERIFY(waitUntil([&] { return dialog->body() == DockerLogsDialog::Body::lines; }));
        QWidget* close = dialog->closeButton();
        // Focus is given as if reached by Tab, the way a keyboard user would reach the button.
        close->setFocus(Qt::TabFocusReason);
        QVERIFY(close->hasFocus());
        // White on the navy title bar: grab the bar, the button alone has the dialog's white.
        const QImage focused = close->parentWidget()->grab().toImage();
        QTest::keyClick(close, Qt::Key_Tab); // on to the lines
        QVERIFY(!close->hasFocus());
        QVERIFY(close->parentWidget()->grab().toImage() != focused); // the focus frame shows only with focus
        // Focus goes back onto the button; the row's key then closes the dialog.
        close->setFocus(Qt::BacktabFocusReason);
        QTest::keyClick(close, Qt::Key(key));
        // Closed means either deleted or no longer visible.
        QVERIFY(waitUntil([&] { return !dialog || !dialog->isVisible(); }));
    }

    // Each opening of the dialog asks the server again: new lines show, and an earlier failure
    // is not kept.
    void logsAreFetchedAtEachOpening()
    {
        auto* tab = open<DockerTab>();
        QVERIFY(waitUntil([&] { return tab->body() == DockerTab::Body::list; }));
        const QString redis = QStringLiteral("5b0d9e7716aa");
        click(tab->logsButton(redis));
        auto* dialog = openDialog<DockerLogsDialog>();
        QVERIFY(dialog);
        // The dialog opens at 800×600.
        QCOMPARE(dialog->size(), QSize(800, 600));
        QCOMPARE(dialog->titleText(), QStringLiteral("Logs: redis"));
        QVERIFY(waitUntil([&] { return dialog->body() == DockerLogsDialog::Body::lines; }));
        // The simulator's log for this container has three lines.
        QCOMPARE(dialog->lines().size(), 3);
        QVERIFY(dialog->lines()[0].endsWith(QStringLiteral("Starting redis (redis:7.2)")));
        saveScreenshot(dialog, QStringLiteral("brain_pc_logs_dialog"));
        click(dialog->closeButton());
        drainEvents();
        // Once closed, no visible logs dialog remains among the top-level windows.
        QVERIFY(!openDialog<DockerLogsDialog>());

        // The log has grown meanwhile; the next opening waits for it rather than showing the old one.
        // (Its last line is a long one: the dialog shows its first 10,000 characters.)
        const QString longLine(20000, QLatin1Char('x'));
        // The grown log is held, so the dialog can be seen waiting instead of showing the three
        // earlier lines.
        m_sim->setFault(Route::ContainerLogs,
                        {200, R"({"logs":["one","two","three",")" + longLine.toLatin1() + R"("]})", 0, true});
        click(tab->logsButton(redis));
        dialog = openDialog<DockerLogsDialog>();
        // Loading at once: nothing from the earlier opening is kept.
        QCOMPARE(dialog->body(), DockerLogsDialog::Body::loading);
        answerHeld();
        QVERIFY(waitUntil([&] { return dialog->body() == DockerLogsDialog::Body::lines; }));
        // The dialog's lines keep the full 20000-character line; only the text put on screen is
        // cut.
        QCOMPARE(dialog->lines(), (QStringList{"one", "two", "three", longLine}));
        const QStringList shown = dialog->findChild<QPlainTextEdit*>()->toPlainText().split(QLatin1Char('\n'));
        // The shown line is 10000 characters followed by an ellipsis character.
        QCOMPARE(shown.last(), QString(10000, QLatin1Char('x')) + QChar(0x2026));
        // One request per opening: two so far.
        QCOMPARE(requestsTo(*m_sim, Route::ContainerLogs), 2);
        dialog->close();
        drainEvents();

        // A failed fetch shows its error; the next opening asks again and shows the lines.
        m_sim->setFault(Route::ContainerLogs, {500, std::nullopt, 0});
        const QString grafana = QStringLiteral("c2f7e13b9d04");
        click(tab->logsButton(grafana));
        dialog = openDialog<DockerLogsDialog>();
        QVERIFY(waitUntil([&] { return dialog->body() == DockerLogsDialog::Body::error; }));
        // As with the container action, the message nests the exception's text twice.
        QCOMPARE(dialog->errorText(), QStringLiteral("Error loading logs: Exception: Failed to fetch logs: Exception: "
                                                     "Failed to fetch logs: 500"));
        dialog->close();
        drainEvents();
        m_sim->clearFaults();
        click(tab->logsButton(grafana));
        dialog = openDialog<DockerLogsDialog>();
        QVERIFY(waitUntil([&] { return dialog->body() == DockerLogsDialog::Body::lines; }));
        QVERIFY(dialog->lines()[0].endsWith(QStringLiteral("Starting grafana (grafana/grafana:10.4.1)")));
        // Four openings and four requests, the failed one included.
        QCOMPARE(requestsTo(*m_sim, Route::ContainerLogs), 4);
    }

    // ================================================================== Historical Data

    void defaultWindowIsTheLastDay()
    {
        m_sim->setFault(Route::History, {std::nullopt, std::nullopt, 0, true}); // held: the loading view lasts
        // Noon on 14 June, local time, so the default window runs from noon to noon.
        fixClock(DateTime::local(2026, 6, 14, 12, 0));
        auto* tab = open<HistoricalTab>();
        QCOMPARE(tab->startText(), QStringLiteral("2026-06-13 12:00"));
        QCOMPARE(tab->endText(), QStringLiteral("2026-06-14 12:00"));
        // Still loading, since the answer is held.
        QCOMPARE(tab->body(), HistoricalTab::Body::loading);
        answerHeld();
        QVERIFY(waitUntil([&] { return tab->body() == HistoricalTab::Body::history; }));
        // The info line gives the count of points the simulator sent and restates the window.
        QCOMPARE(tab->infoText(), QStringLiteral("Showing 120 data points from 2026-06-13 12:00 to 2026-06-14 12:00"));
        QCOMPARE(tab->charts()[0]->data().size(), 120);
        // _formatDateTime pads month, day, hour and minute to two digits but not the year, so year
        // 987 stays 987.
        QCOMPARE(HistoricalTab::_formatDateTime(DateTime::local(987, 6, 7, 9, 5)), QStringLiteral("987-06-07 09:05"));
    }

    void rangeButtonsAndRefresh()
    {
        m_sim->setFault(Route::History, {std::nullopt, std::nullopt, 0, true}); // held: loading views last
        fixClock(DateTime::local(2026, 6, 14, 12, 0));
        auto* tab = open<HistoricalTab>();
        answerHeld();
        QVERIFY(waitUntil([&] { return tab->body() == HistoricalTab::Body::history; }));
        QStringList labels;
        for (Win98Button* b : tab->rangeButtons())
            labels << b->label();
        // The range buttons in order, from one hour up to seven days.
        QCOMPARE(labels, (QStringList{"Last 1 Hour", "Last 6 Hours", "Last 12 Hours", "Last 24 Hours", "Last 7 Days"}));

        // Last 7 Days moves the start back seven days from the fixed clock, and the loading view
        // shows during the new fetch.
        click(tab->rangeButtons()[4]);
        QCOMPARE(tab->startText(), QStringLiteral("2026-06-07 12:00"));
        QCOMPARE(tab->endText(), QStringLiteral("2026-06-14 12:00"));
        QCOMPARE(tab->body(), HistoricalTab::Body::loading);
        answerHeld();
        QVERIFY(waitUntil([&] { return tab->body() == HistoricalTab::Body::history; }));
        QCOMPARE(requestsTo(*m_sim, Route::History), 2);
        const QUrlQuery week(QString::fromUtf8(requestsOf(*m_sim, Route::History)[1].rawQuery));
        // The start goes into the query with milliseconds and no zone, its colons percent-encoded.
        QCOMPARE(week.queryItemValue(QStringLiteral("start")), QStringLiteral("2026-06-07T12%3A00%3A00.000"));

        click(tab->rangeButtons()[0]);
        answerHeld();
        QVERIFY(waitUntil([&] { return tab->body() == HistoricalTab::Body::history; }));
        // The one-hour window, kept to compare after the refresh.
        const auto hour = tab->selectedWindow();
        QCOMPARE(requestsTo(*m_sim, Route::History), 3);
        // Ten minutes later Refresh asks for the same hour; the charts stay meanwhile.
        fixClock(DateTime::local(2026, 6, 14, 12, 10));
        // Refresh ten minutes later sends again the hour already selected, not an hour ending at
        // the new time, and keeps the charts on screen.
        click(tab->findChild<Win98Button*>(QStringLiteral("refreshHistory")));
        QCOMPARE(tab->body(), HistoricalTab::Body::history);
        QVERIFY(waitUntil([&] { return requestsTo(*m_sim, Route::History) == 4; }));
        // Releases the held refresh so it does not stay held into the next step.
        m_sim->releaseHeld();
        const auto history = requestsOf(*m_sim, Route::History);
        // Same window, same raw query, byte for byte.
        QCOMPARE(history[3].rawQuery, history[2].rawQuery);
        QVERIFY(tab->selectedWindow() == hour);
        QCOMPARE(tab->startText(), QStringLiteral("2026-06-14 11:00"));
        QCOMPARE(tab->endText(), QStringLiteral("2026-06-14 12:00"));
        // The same option again is a new window and a new fetch.
        click(tab->rangeButtons()[0]);
        QVERIFY(waitUntil([&] { return requestsTo(*m_sim, Route::History) == 5; }));
        // Picking the option again counts back from the clock as it reads now, so the window ends
        // at 12:10.
        QCOMPARE(tab->endText(), QStringLiteral("2026-06-14 12:10"));
    }

    // A week (10,081 points a series): every point on every chart, each chart drawn in a turn of
    // the event loop of its own while the loading view stays in front, then the history view,
    // painted. Refresh keeps the week on screen, never the loading view, until the new one is on.
    void aWeekGoesOntoTheChartsOneATurn()
    {
        // High enough that the 10081 points of a week's series are all sent.
        m_sim->setHistoryPointLimit(20000);
        fixClock(DateTime::local(2026, 6, 14, 12, 0));
        auto* tab = open<HistoricalTab>(1100, 1700);
        QVERIFY(waitUntil([&] { return tab->body() == HistoricalTab::Body::history; }));
        drainEvents();
        // One point a minute over seven days, both ends included: 7 × 1440 + 1 = 10081.
        const qsizetype week = 7 * 1440 + 1;

        // Each plot paired with a count of its data, so a replot can be told to carry the full
        // week.
        QList<std::pair<chart_detail::ChartPlot*, std::function<qsizetype()>>> plots;
        for (MetricsChartWidget* c : tab->charts())
            plots.append({c->plot(), [c] { return c->data().size(); }});
        MultiLineChartWidget* network = tab->networkChart();
        // On the network chart, its second series is counted.
        plots.append({network->plot(), [network] { return network->series()[1].second.size(); }});
        int turn = 0;
        // Stays at -1 until that plot is redrawn holding the week.
        QList<int> drawnAt(plots.size(), -1);
        QList<HistoricalTab::Body> bodyWhenDrawn(plots.size());
        QTimer turns;
        turns.setInterval(0);
        // A zero-interval timer fires once per turn of the event loop, so turn numbers the turns.
        connect(&turns, &QTimer::timeout, [&] { ++turn; });
        for (qsizetype i = 0; i < plots.size(); ++i)
            connect(plots[i].first, &QCustomPlot::afterReplot, &turns, [&, i] {
                if (drawnAt[i] < 0 && plots[i].second() == week) {
                    drawnAt[i] = turn;
                    bodyWhenDrawn[i] = tab->body();
                }
            });
        turns.start();
        click(tab->rangeButtons()[4]);
        QVERIFY(waitUntil([&] { return tab->body() == HistoricalTab::Body::history; }, 30000));
        turns.stop();
        // All the turns are distinct: no two charts took the week in the same turn.
        QCOMPARE(QSet<int>(drawnAt.begin(), drawnAt.end()).size(), plots.size()); // one turn each
        QVERIFY(!drawnAt.contains(-1));
        // Each chart was filled while the loading view was still in front.
        for (HistoricalTab::Body b : bodyWhenDrawn)
            QCOMPARE(b, HistoricalTab::Body::loading);
        QCOMPARE(tab->infoText(),
                 QStringLiteral("Showing 10081 data points from 2026-06-07 12:00 to 2026-06-14 12:00"));
        for (MetricsChartWidget* c : tab->charts())
            QCOMPARE(c->data().size(), week);
        QCOMPARE(network->series()[0].second.size(), week);
        QCOMPARE(network->series()[1].second.size(), week);
        // The last point falls on the fixed clock, which is the end of the window.
        QVERIFY(tab->charts()[0]->data().last().timestamp() == DateTime::local(2026, 6, 14, 12, 0));

        // Painted: the CPU chart's fill (navy at 20 %) near its x axis, across the week.
        drainEvents();
        const QImage image = saveScreenshot(tab, QStringLiteral("brain_pc_history_week"));
        chart_detail::ChartPlot* cpu = tab->charts()[0]->plot();
        // At three x positions across the week, the pixel at value 1, just above the axis, must be
        // the fill. Navy (0, 0, 128) at 20 % over white gives red 255 × 0.8 = 204 and blue 128 ×
        // 0.2 + 204 ≈ 230, each within 3.
        for (double x : {100.0, 5000.0, 10000.0}) {
            const QPointF at = cpu->mapTo(tab, QPointF(cpu->xAxis->coordToPixel(x), cpu->yAxis->coordToPixel(1)));
            // Widget coordinates times the device pixel ratio give the pixel in the image on
            // high-density screens.
            const QColor fill = image.pixelColor((at * image.devicePixelRatio()).toPoint());
            QVERIFY2(std::abs(fill.red() - 204) <= 3 && std::abs(fill.blue() - 230) <= 3,
                     qPrintable(QStringLiteral("%1: %2").arg(x).arg(fill.name())));
        }

        // Refresh: the same window again; the week stays on screen until the new one is on.
        const auto before = network->series()[1].second.constData();
        bool leftTheCharts = false;
        // Checked every turn: a single turn without the history view would show that the refresh
        // left the charts.
        connect(&turns, &QTimer::timeout, [&] { leftTheCharts |= tab->body() != HistoricalTab::Body::history; });
        turns.start();
        click(tab->findChild<Win98Button*>(QStringLiteral("refreshHistory")));
        QVERIFY(waitUntil([&] { return network->series()[1].second.constData() != before; }, 30000));
        turns.stop();
        QVERIFY(!leftTheCharts);
        // Three fetches: the default day, the week and the refresh.
        QCOMPARE(requestsTo(*m_sim, Route::History), 3);
        QCOMPARE(tab->charts()[0]->data().size(), week);
    }

    // A range picked while a week is still going onto the charts: the newer range is shown, and
    // the week never is.
    void aRangePickedWhileAWeekIsDrawnShowsTheNewer()
    {
        m_sim->setHistoryPointLimit(20000);
        fixClock(DateTime::local(2026, 6, 14, 12, 0));
        auto* tab = open<HistoricalTab>(1100, 1700);
        QVERIFY(waitUntil([&] { return tab->body() == HistoricalTab::Body::history; }));
        const qsizetype week = 7 * 1440 + 1;
        bool picked = false;
        bool weekShown = false;
        QTimer turns;
        turns.setInterval(0);
        // Each turn checks whether the week ever reached the info line. It picks the hour once the
        // fourth chart holds the week while the network chart does not yet and the loading view is
        // still in front.
        connect(&turns, &QTimer::timeout, [&] {
            weekShown |= tab->infoText().contains(QStringLiteral("10081"));
            // The week on all but the last chart, the loading view still in front: pick the hour.
            if (!picked && tab->charts()[3]->data().size() == week &&
                tab->networkChart()->series()[0].second.size() != week && tab->body() == HistoricalTab::Body::loading) {
                picked = true;
                // Clicked from inside the timer, so the pick lands partway through the drawing of
                // the week.
                QTest::mouseClick(tab->rangeButtons()[0], Qt::LeftButton);
            }
        });
        turns.start();
        click(tab->rangeButtons()[4]);
        QVERIFY(waitUntil([&] { return picked && tab->body() == HistoricalTab::Body::history; }, 30000));
        drainEvents();
        turns.stop();
        // The week was never announced in the info line.
        QVERIFY(!weekShown);
        // One hour at a point a minute, both ends included: 61 points.
        QCOMPARE(tab->infoText(), QStringLiteral("Showing 61 data points from 2026-06-14 11:00 to 2026-06-14 12:00"));
        for (MetricsChartWidget* c : tab->charts())
            QCOMPARE(c->data().size(), 61);
        QCOMPARE(tab->networkChart()->series()[0].second.size(), 61);
        QCOMPARE(tab->networkChart()->series()[1].second.size(), 61);
        // Three fetches: day, week and hour.
        QCOMPARE(requestsTo(*m_sim, Route::History), 3);
    }

    void emptyHistoryAndExportNotice()
    {
        // Every series is empty.
        m_sim->setFault(Route::History,
                        {200,
                         QByteArray(R"({"cpuUsage":[],"memoryUsage":[],"gpuUsage":[],"temperatures":[],)"
                                    R"("networkRx":[],"networkTx":[]})"),
                         0});
        auto* tab = open<HistoricalTab>();
        QVERIFY(waitUntil([&] { return tab->body() == HistoricalTab::Body::history; }));
        QVERIFY(tab->infoText().startsWith(QStringLiteral("Showing 0 data points from ")));
        for (MetricsChartWidget* c : tab->charts())
            QVERIFY(c->showsEmptyState());
        QVERIFY(tab->networkChart()->showsEmptyState());
        saveScreenshot(tab, QStringLiteral("brain_pc_history_empty"));

        click(tab->exportButton());
        // The export notice is a plain QDialog, found as the visible top-level one.
        auto* dialog = openDialog<QDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Export Data"));
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("dialogMessage"))->text(),
                 QStringLiteral("CSV export functionality will be implemented in a future update."));
        dialog->resize(dialog->sizeHint());
        saveScreenshot(dialog, QStringLiteral("brain_pc_export_notice"));
        click(dialog->findChild<Win98Button*>(QStringLiteral("okButton")));
        // OK closes the notice, and no visible dialog remains.
        QVERIFY(waitUntil([&] { return !openDialog<QDialog>(); }));
    }
};

QTEST_MAIN(BrainPcTabsTest)
#include "brain_pc_tabs_test.moc"
