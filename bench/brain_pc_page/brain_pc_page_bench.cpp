// The System Monitor tab under load: each iteration delivers one metrics sample through the
// service's broadcast (as a WebSocket frame does), lets the tab record it and rebuild, and paints
// the whole tab, with all five charts at 288 points. The baseline repaints the same tab, whole,
// with its charts empty. The ratio full / empty
// and the memory of full against empty series are printed at the end. Wall and CPU time are both
// reported: other work on the machine stretches the first.

#include "tests/fixtures/brain_pc_simulator/brain_pc_simulator.h"
#include "tests/fixtures/brain_pc_simulator/simulated_service.h"
#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/features/brain_pc/dashboard_tab.h"
#include "admin/features/brain_pc/providers/brain_pc_providers.h"
#include "admin/features/brain_pc/widgets/metrics_chart_widget.h"
#include "admin/features/brain_pc/widgets/multi_line_chart_widget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <malloc.h>
#include <memory>

using namespace korvane;

namespace {

constexpr int kWidth = 1100;
constexpr int kHeight = 2400; // tall enough that every chart is painted

HardwareMetrics sample(int i)
{
    const double t = i / 7.0;
    const double cpu = 40 + 30 * std::sin(t);
    QList<CoreMetrics> cores;
    QList<double> coreTemps;
    for (int c = 0; c < 8; ++c) {
        cores << CoreMetrics(c, cpu + c, 0, 3600);
        coreTemps << 50 + c + 5 * std::sin(t + c);
    }
    return HardwareMetrics(
        DateTime::local(2026, 1, 5, 9).addSeconds(i * 5),
        CpuMetrics(cpu, 55 + 10 * std::cos(t), cores, QStringLiteral("AMD Ryzen 7 5700X"), 8, 8),
        MemoryMetrics(11.5 + std::sin(t), 32, 36 + 3 * std::sin(t), 20.5 - std::sin(t)),
        GpuMetrics(20 + 15 * std::sin(t * 1.3), 45, 2.5, 12, 20.8, QStringLiteral("NVIDIA Titan V"), 80),
        NetworkMetrics(5 + 4 * std::sin(t * 2), 1 + std::cos(t), QStringLiteral("enp5s0"), QStringLiteral("127.0.0.1"),
                       0, 0),
        {DiskMetrics(QStringLiteral("nvme0n1"), QStringLiteral("nvme0n1"), 384, 931, 41.2, 40, QStringLiteral("ext4"))},
        TemperatureMetrics(55 + 10 * std::cos(t), 45, 36.0, coreTemps, RealMap()));
}

// The tab in a window of its own, over a simulator that sends nothing by itself.
struct Harness {
    std::unique_ptr<sim::BrainPcSimulator> sim;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<DashboardTab> tab;
    std::shared_ptr<BrainApiService> service;
    int next = 0;

    Harness()
    {
        sim = std::make_unique<sim::BrainPcSimulator>();
        sim->setFrameInterval(0);
        sim->start();
        const quint16 port = sim->port();
        container = std::make_unique<ProviderContainer>(std::vector<state::Override>{test::simulatedService(port)});
        tab = std::make_unique<DashboardTab>(*container);
        tab->resize(kWidth, kHeight);
        tab->show();
        service = container->read(brainApiServiceProvider);
        settle();
    }
    ~Harness()
    {
        tab.reset();
        service.reset();
        container.reset();
        settle();
        sim.reset();
    }
    static void settle()
    {
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
    }
    // One sample in, recorded, rebuilt (charts replotted) and the whole tab painted.
    void deliver()
    {
        emit service->metricsReceived(sample(next++));
        settle();
        paint();
    }
    // The whole tab rebuilt and painted again, without a new sample.
    void redraw()
    {
        tab->rebuild();
        settle();
        paint();
    }
    // Paints every widget of the tab, as a full repaint of its window does.
    void paint()
    {
        QPainter painter(&frame);
        tab->render(&painter);
    }
    QImage frame{kWidth, kHeight, QImage::Format_ARGB32_Premultiplied};
    void emptyCharts()
    {
        for (MetricsChartWidget* c : tab->charts())
            c->setData({});
        tab->networkChart()->setSeries({{QStringLiteral("RX"), {}}, {QStringLiteral("TX"), {}}});
    }
};

double cpuMs()
{
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

struct Figures {
    double wallMs = 0;
    double cpuMs = 0;
};
Figures g_full, g_empty;

template <class F> Figures measure(benchmark::State& state, F&& once)
{
    QElapsedTimer wall;
    wall.start();
    const double cpu0 = cpuMs();
    for (auto _ : state)
        once();
    const double n = double(state.iterations());
    return {double(wall.nsecsElapsed()) / 1e6 / n, (cpuMs() - cpu0) / n};
}

void BM_RecordSampleFullCharts(benchmark::State& state)
{
    Harness h;
    for (int i = 0; i < DashboardTab::kMaxPoints; ++i)
        emit h.service->metricsReceived(sample(h.next++));
    h.deliver();
    if (h.tab->history().cpuUsage.size() != DashboardTab::kMaxPoints ||
        h.tab->charts()[0]->data().size() != DashboardTab::kMaxPoints) {
        state.SkipWithError("series not full");
        return;
    }
    g_full = measure(state, [&] { h.deliver(); });
    state.counters["cpu_ms"] = g_full.cpuMs;
}

void BM_RedrawEmptyCharts(benchmark::State& state)
{
    Harness h;
    h.deliver(); // the dashboard body shows
    h.emptyCharts();
    h.redraw();
    if (!h.tab->charts()[0]->showsEmptyState()) {
        state.SkipWithError("charts not empty");
        return;
    }
    g_empty = measure(state, [&] { h.redraw(); });
    state.counters["cpu_ms"] = g_empty.cpuMs;
}

BENCHMARK(BM_RecordSampleFullCharts)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_RedrawEmptyCharts)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

double rssMb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * 4096 / 1048576.0 : 0;
}

double heapMb()
{
    return double(mallinfo2().uordblks) / 1048576.0;
}

void reportMemory()
{
    Harness h;
    h.deliver();
    h.emptyCharts();
    h.redraw();
    malloc_trim(0);
    const double heapEmpty = heapMb();
    const double rssEmpty = rssMb();
    for (int i = 0; i < DashboardTab::kMaxPoints + 12; ++i)
        emit h.service->metricsReceived(sample(h.next++));
    h.deliver();
    malloc_trim(0);
    const double heapFull = heapMb();
    const double rssFull = rssMb();
    std::printf("memory: heap in use empty %.1f MB, full %.1f MB (+%.2f MB); RSS empty %.1f MB, full %.1f MB "
                "(+%.2f MB); goal: within 20 MB\n",
                heapEmpty, heapFull, heapFull - heapEmpty, rssEmpty, rssFull, rssFull - rssEmpty);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Win98AdminTheme::apply(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_full.wallMs > 0 && g_empty.wallMs > 0)
        std::printf(
            "per sample: full charts %.3f ms wall / %.3f ms CPU, redraw with empty charts %.3f ms wall / %.3f ms CPU; "
            "ratio full/empty %.2f (wall), %.2f (CPU); goal: at most 8 ms\n",
            g_full.wallMs, g_full.cpuMs, g_empty.wallMs, g_empty.cpuMs, g_full.wallMs / g_empty.wallMs,
            g_full.cpuMs / g_empty.cpuMs);
    reportMemory();
    return 0;
}
