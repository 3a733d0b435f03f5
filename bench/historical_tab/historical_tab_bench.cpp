// The Historical Data tab over the whole path a user sees: a range button clicked, the request to
// the Brain PC simulator (a process of its own on 127.0.0.1, one point a minute), the answer read
// and parsed, the history handed to the tab, the charts built and painted. For the 7-day range
// (10,081 points a series) and the 24-hour range (1,441): the time from the click until every
// chart has painted the new history, the longest stall of the event loop over that time (how late
// a 5 ms timer fires at worst) and the peak resident memory. The baseline, in the same run and
// against the same server, is the raw HTTP fetch of the same request plus the JSON parse of its
// body. Then where the time goes: each step of the path timed on its own over the 7-day answer.
// Release build for figures:
//   historical_tab_bench [--runs=3]

#include "tests/fixtures/brain_pc_simulator/simulated_service.h"
#include "admin/features/brain_pc/historical_tab.h"
#include "admin/features/brain_pc/providers/brain_pc_providers.h"
#include "admin/features/brain_pc/widgets/chart_plot.h"
#include "admin/features/brain_pc/widgets/metrics_chart_widget.h"
#include "admin/features/brain_pc/widgets/multi_line_chart_widget.h"
#include "admin/services/metrics_history_reader.h"
#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/ui/theme/win98_button.h"
#include "core/foundation/json.h"

#include "bench/support/bench_options.h"
#include "bench/support/event_loop_probe.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <memory>
#include <string>
#include <vector>

using namespace korvane;
using chart_detail::ChartPlot;

namespace {

constexpr int kWidth = 1100;
constexpr int kHeight = 1700; // every chart in view, so every chart is painted
int g_runs = 3;

// The simulator as a process of its own, so that writing its answer costs this event loop nothing.
struct Server {
    QProcess process;
    quint16 port = 0;
    Server()
    {
        process.setProgram(QStringLiteral(KORVANE_SIMULATOR_PATH));
        process.setArguments({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--interval-ms"),
                              QStringLiteral("0"), QStringLiteral("--history-points"), QStringLiteral("20000")});
        process.start();
        if (!process.waitForStarted(10000) || !process.waitForReadyRead(10000)) {
            std::fprintf(stderr, "the simulator did not start\n");
            std::exit(2);
        }
        const QByteArray line = process.readLine().trimmed();
        port = quint16(line.mid(line.lastIndexOf(':') + 1).toUInt());
        if (port == 0) {
            std::fprintf(stderr, "the simulator said: %s\n", line.constData());
            std::exit(2);
        }
    }
    ~Server()
    {
        process.kill();
        process.waitForFinished(5000);
    }
};
Server* g_server = nullptr;

struct Figures {
    double doneMs = 0;
    double stallMs = 0;
    double peakRssMb = 0;
};

// Runs the event loop from start() until done() holds, noting how late a 5 ms timer fired at worst.
Figures measure(const std::function<void()>& start, const std::function<bool()>& done)
{
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
    bench::resetPeakRss();
    Figures f;
    QElapsedTimer clock;
    bench::StallProbe stalls;
    clock.start();
    stalls.start();
    start();
    while (!done()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        if (clock.elapsed() > 120000) {
            std::fprintf(stderr, "gave up after 2 minutes\n");
            std::exit(3);
        }
    }
    f.doneMs = double(clock.nsecsElapsed()) / 1e6;
    f.stallMs = stalls.stop();
    f.peakRssMb = bench::peakRssMb();
    return f;
}

qsizetype pointsOf(const QString& label)
{
    return label == QLatin1String("Last 7 Days") ? 7 * 1440 + 1 : 1440 + 1;
}

// Notes, per chart, that its plot has drawn a new history (data other than at the start, with the
// expected number of points) and then painted it on screen.
class PaintWatch : public QObject {
public:
    PaintWatch(HistoricalTab* tab, qsizetype expected) : m_expected(expected)
    {
        for (MetricsChartWidget* c : tab->charts())
            watch(c->plot(), [c] { return c->data(); });
        MultiLineChartWidget* n = tab->networkChart();
        watch(n->plot(),
              [n] { return n->series().isEmpty() ? QList<MetricsDataPoint>() : n->series().first().second; });
    }
    ~PaintWatch() override
    {
        for (auto& p : m_plots)
            QObject::disconnect(p.connection);
    }
    bool allPainted() const
    {
        return std::all_of(m_plots.begin(), m_plots.end(), [](const Plot& p) { return p.painted; });
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            for (Plot& p : m_plots)
                if (p.plot == o && p.replotted)
                    p.painted = true;
        return false;
    }

private:
    using Points = std::function<QList<MetricsDataPoint>()>;
    struct Plot {
        ChartPlot* plot;
        QMetaObject::Connection connection;
        bool replotted = false;
        bool painted = false;
    };
    void watch(ChartPlot* plot, Points points)
    {
        plot->installEventFilter(this);
        const size_t index = m_plots.size();
        m_plots.push_back({plot, {}});
        const QList<MetricsDataPoint> before = points();
        m_plots.back().connection =
            QObject::connect(plot, &QCustomPlot::afterReplot, this, [this, index, points, before] {
                const QList<MetricsDataPoint> now = points();
                if (now.size() == m_expected && (before.isEmpty() || now.constData() != before.constData()))
                    m_plots[index].replotted = true;
            });
    }
    qsizetype m_expected;
    std::vector<Plot> m_plots;
};

// The tab in a window of its own over the simulator, showing its first day.
struct Harness {
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<HistoricalTab> tab;

    Harness()
    {
        const quint16 port = g_server->port;
        container = std::make_unique<ProviderContainer>(std::vector<state::Override>{test::simulatedService(port)});
        tab = std::make_unique<HistoricalTab>(*container);
        tab->resize(kWidth, kHeight);
        tab->show();
        PaintWatch firstDay(tab.get(), pointsOf(QStringLiteral("Last 24 Hours")));
        measure([] {}, [&] { return firstDay.allPainted(); });
    }
    ~Harness()
    {
        tab.reset();
        container.reset();
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    Win98Button* button(const QString& label) const
    {
        for (Win98Button* b : tab->rangeButtons())
            if (b->label() == label)
                return b;
        return nullptr;
    }
};

// From the click on the range button until every chart has painted the new history.
Figures pickRange(const QString& label)
{
    Harness h;
    const qsizetype expected = pointsOf(label);
    PaintWatch watch(h.tab.get(), expected);
    const Figures f =
        measure([&] { QTest::mouseClick(h.button(label), Qt::LeftButton); }, [&] { return watch.allPainted(); });
    if (h.tab->charts()[0]->data().size() != expected)
        std::fprintf(stderr, "expected %lld points, the tab shows %lld\n", (long long)expected,
                     (long long)h.tab->charts()[0]->data().size());
    return f;
}

// The request the tab sends for the range ending now.
QString historyUrl(qsizetype points)
{
    const DateTime end = DateTime::now();
    const DateTime start = end.addSeconds(-(points - 1) * 60);
    auto encoded = [](const DateTime& t) { return QString::fromLatin1(QUrl::toPercentEncoding(t.toIso8601String())); };
    return QStringLiteral("http://127.0.0.1:%1/metrics/hardware/history?start=").arg(g_server->port) + encoded(start) +
           QStringLiteral("&end=") + encoded(end);
}

// The baseline: the same request fetched with a bare network manager, its body parsed to JSON.
Figures rawFetch(qsizetype points, QByteArray* bodyOut = nullptr)
{
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> reply;
    bool parsed = false;
    std::size_t seen = 0;
    const Figures f = measure(
        [&] {
            reply.reset(network.get(QNetworkRequest(QUrl::fromEncoded(historyUrl(points).toUtf8()))));
            QObject::connect(reply.get(), &QNetworkReply::finished, [&] {
                const QByteArray body = reply->readAll();
                const Json json = parseJson(body);
                seen = json["cpuUsage"].size();
                if (bodyOut)
                    *bodyOut = body;
                parsed = true;
            });
        },
        [&] { return parsed; });
    if (seen != std::size_t(points))
        std::fprintf(stderr, "raw fetch: expected %lld points, got %zu\n", (long long)points, seen);
    return f;
}

struct Row {
    QString range;
    Figures raw;
    Figures tab;
};
std::vector<Row> g_rows;

void runRange(benchmark::State& state, const QString& label)
{
    for (auto _ : state) {
        const Figures raw = rawFetch(pointsOf(label));
        const Figures tab = pickRange(label);
        state.SetIterationTime(tab.doneMs / 1000.0);
        state.counters["painted_ms"] = tab.doneMs;
        state.counters["stall_ms"] = tab.stallMs;
        state.counters["peak_rss_MB"] = tab.peakRssMb;
        state.counters["raw_ms"] = raw.doneMs;
        g_rows.push_back({label, raw, tab});
    }
}

// ---------------------------------------------------------------- where the time goes

// The first run (memory not yet touched, as in the product) and the best of `times`.
struct Timing {
    double firstMs = 0;
    double bestMs = 0;
};
template <class F> Timing timeOf(int times, F&& once)
{
    Timing t{0, 1e300};
    for (int i = 0; i < times; ++i) {
        QElapsedTimer clock;
        clock.start();
        once();
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        if (i == 0)
            t.firstMs = ms;
        t.bestMs = std::min(t.bestMs, ms);
    }
    return t;
}

std::vector<std::pair<std::string, Timing>> g_phases;

void phases()
{
    QByteArray body;
    rawFetch(pointsOf(QStringLiteral("Last 7 Days")), &body);
    malloc_trim(0);
    const std::string_view text(body.constData(), size_t(body.size()));
    auto add = [](const std::string& name, Timing t) { g_phases.emplace_back(name, t); };
    add("depth check of the body", timeOf(5, [&] { benchmark::DoNotOptimize(jsonDepthWithin(text)); }));
    add("JSON parse to a DOM (with the depth check)", timeOf(5, [&] { benchmark::DoNotOptimize(parseJson(text)); }));
    const Json dom = parseJson(text);
    add("records from the DOM (MetricsHistory::fromJson)",
        timeOf(5, [&] { benchmark::DoNotOptimize(MetricsHistory::fromJson(dom)); }));
    std::vector<QByteArray> stamps;
    for (const auto& [key, series] : dom.items())
        for (const Json& point : series)
            stamps.push_back(QByteArray::fromStdString(point["timestamp"].get<std::string>()));
    add("  of which the timestamps (UTF-8 to text, DateTime::parse)", timeOf(5, [&] {
            for (const QByteArray& s : stamps)
                benchmark::DoNotOptimize(DateTime::parse(QString::fromUtf8(s)));
        }));
    {
        Timing t{0, 1e300};
        for (int i = 0; i < 5; ++i) {
            auto copy = std::make_unique<Json>(dom);
            QElapsedTimer clock;
            clock.start();
            copy.reset();
            const double ms = double(clock.nsecsElapsed()) / 1e6;
            t.firstMs = i == 0 ? ms : t.firstMs;
            t.bestMs = std::min(t.bestMs, ms);
        }
        add("freeing the DOM", t);
    }
    const MetricsHistory history = MetricsHistory::fromJson(dom);
    {
        // What the service does with the answer: the reader, step by step.
        Timing longest{0, 1e300};
        const Timing all = timeOf(3, [&, first = true]() mutable {
            MetricsHistoryReader reader(body);
            double most = 0;
            bool done = false;
            while (!done) {
                QElapsedTimer clock;
                clock.start();
                done = reader.step();
                most = std::max(most, double(clock.nsecsElapsed()) / 1e6);
            }
            if (!(reader.take() == history))
                std::fprintf(stderr, "the reader's history differs from MetricsHistory::fromJson's\n");
            longest.firstMs = first ? most : longest.firstMs;
            longest.bestMs = std::min(longest.bestMs, most);
            first = false;
        });
        add("the service's stepwise read (MetricsHistoryReader), all steps", all);
        add("  its longest step", longest);
    }

    Harness h;
    add("charts given the data (4 x setData, setSeries)", timeOf(3, [&] {
            const auto& c = h.tab->charts();
            c[0]->setData(history.cpuUsage());
            c[1]->setData(history.memoryUsage());
            c[2]->setData(history.gpuUsage());
            c[3]->setData(history.temperatures());
            h.tab->networkChart()->setSeries(
                {{QStringLiteral("RX"), history.networkRx()}, {QStringLiteral("TX"), history.networkTx()}});
        }));
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    std::vector<ChartPlot*> plots;
    for (MetricsChartWidget* c : h.tab->charts())
        plots.push_back(c->plot());
    plots.push_back(h.tab->networkChart()->plot());
    const char* names[] = {"  CPU chart", "  memory chart", "  GPU chart", "  temperature chart",
                           "  network chart (2 curves)"};
    Timing replots;
    std::vector<Timing> each;
    for (ChartPlot* p : plots) {
        each.push_back(timeOf(3, [&] { p->replot(QCustomPlot::rpImmediateRefresh); }));
        replots.firstMs += each.back().firstMs;
        replots.bestMs += each.back().bestMs;
    }
    add("charts drawn (5 replots)", replots);
    for (size_t i = 0; i < each.size(); ++i)
        add(names[i], each[i]);
    QImage frame(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    add("window painted (charts from their buffers)", timeOf(3, [&] {
            QPainter painter(&frame);
            h.tab->render(&painter);
        }));
    std::printf("\nwhere the time goes, 7-day answer (%.1f MB), ms:\n  %-60s %8s %8s\n",
                double(body.size()) / 1048576.0, "", "first", "best");
    for (const auto& [name, t] : g_phases)
        std::printf("  %-60s %8.1f %8.1f\n", name.c_str(), t.firstMs, t.bestMs);
}

void registerAll()
{
    for (const char* label : {"Last 7 Days", "Last 24 Hours"})
        benchmark::RegisterBenchmark((std::string("pick/") + label).c_str(),
                                     [l = QString::fromUtf8(label)](benchmark::State& st) { runRange(st, l); })
            ->Iterations(g_runs)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (const auto runs = bench::takeOption(argc, argv, "--runs="))
        g_runs = std::max(1, runs->toInt());
    QApplication app(argc, argv);
    Win98AdminTheme::apply(app);
    Server server;
    g_server = &server;
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\n%-14s | %10s %8s %9s | %10s %8s %9s | %8s %8s %8s\n", "range", "painted", "stall", "peak RSS",
                "raw fetch", "stall", "peak RSS", "time/", "stall/", "RSS/");
    std::printf("%-14s | %10s %8s %9s | %10s %8s %9s | %8s %8s %8s\n", "", "ms", "ms", "MB", "+parse ms", "ms", "MB",
                "raw", "raw", "raw");
    for (const Row& r : g_rows)
        std::printf("%-14s | %10.1f %8.1f %9.1f | %10.1f %8.1f %9.1f | %8.2f %8.2f %8.2f\n", qPrintable(r.range),
                    r.tab.doneMs, r.tab.stallMs, r.tab.peakRssMb, r.raw.doneMs, r.raw.stallMs, r.raw.peakRssMb,
                    r.tab.doneMs / r.raw.doneMs, r.tab.stallMs / std::max(r.raw.stallMs, 0.001),
                    r.tab.peakRssMb / r.raw.peakRssMb);

    phases();
    return 0;
}
