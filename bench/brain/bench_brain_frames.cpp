// The cost of one metrics frame through _handleWebSocketMessage (log lines, decode, convert,
// HardwareMetrics::fromJson, broadcast) against decoding the same frame text alone, in one run.
// Prints both rates and their ratio; the goals are at most 3x and at least 20,000 frames/s.
#include "tests/fixtures/brain_pc_simulator/brain_api_test_access.h"
#include "admin/brain_pc/hardware_metrics.h"
#include "core/platform/debug_console.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <string>
#include <unistd.h>

using namespace korvane;

namespace {

// A frame as the simulator pushes it (16 cores, two disks).
const char* kFrame =
    R"({"type":"HardwareMetrics","timestamp":"2026-12-16T04:01:52.171443","cpu":{"usage":16.2,"temp":43.9,)"
    R"("cores":[28.8,22.2,12.3,16.4,10.2,18.7,27.4,12.9,10.4,8.1,18.5,22.9,8.6,35.6,12.4,13.8],"freq_mhz":3561},)"
    R"("ram":{"total":34359738368,"used":11865312368,"percent":34.5},"gpu":{"usage":0.8,"temp":38.8,)"
    R"("vram_total":12884901888,"vram_used":2495579860,"power_watts":51.4},"network":{"rx_bytes_sec":54211,)"
    R"("tx_bytes_sec":243847,"interface":"enp5s0","ip":"127.0.0.1","rx_total":580626},"disk":[{"name":"nvme0n1",)"
    R"("total":1000204886016,"used":412316860416,"percent":41.2,"temp":35.9},{"name":"sda","total":4000787030016,)"
    R"("used":2516850835456,"percent":62.9,"temp":34.0}],"temps":{"motherboard":36.8,)"
    R"("cpu_cores":[41.9,42.9,43.9,44.9,41.9,42.9,43.9,44.9]}})";

// The frame as the socket hands it over: text.
const QString& message()
{
    static const QString m = QString::fromUtf8(kFrame);
    return m;
}

void BM_DecodeOnly(benchmark::State& state)
{
    const QString& text = message();
    for (auto _ : state) {
        const QByteArray utf8 = text.toUtf8();
        Json j = Json::parse(utf8.constData(), utf8.constData() + utf8.size());
        benchmark::DoNotOptimize(j);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecodeOnly)->MinTime(1.0);

void handleFrames(benchmark::State& state, const QString& text)
{
    BrainApiService service(BrainApiService::Config{QStringLiteral("127.0.0.1"), 8080});
    std::int64_t received = 0;
    QObject::connect(&service, &BrainApiService::metricsReceived, [&](const HardwareMetrics& m) {
        benchmark::DoNotOptimize(m);
        ++received;
    });
    for (auto _ : state)
        BrainApiServiceTestAccess::handleMessage(service, text);
    if (received != std::int64_t(state.iterations()))
        state.SkipWithError("frames were dropped");
    state.SetItemsProcessed(state.iterations());
}

void BM_HandleWebSocketMessage(benchmark::State& state)
{
    handleFrames(state, message());
}
BENCHMARK(BM_HandleWebSocketMessage)->MinTime(1.0);

// The same frame stamped in UTC: no local-time conversion on the way.
void BM_HandleWebSocketMessageUtcStamp(benchmark::State& state)
{
    static const QString utc =
        QString(message()).replace(QStringLiteral("52.171443\""), QStringLiteral("52.171443Z\""));
    handleFrames(state, utc);
}
BENCHMARK(BM_HandleWebSocketMessageUtcStamp)->MinTime(1.0);

// The parts of the handler, to see where its time goes.
void BM_PartConvert(benchmark::State& state)
{
    const Json frame = Json::parse(kFrame);
    for (auto _ : state) {
        Json j = BrainApiServiceTestAccess::convert(frame, QStringLiteral("127.0.0.1"));
        benchmark::DoNotOptimize(j);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PartConvert);

void BM_PartFromJson(benchmark::State& state)
{
    const Json converted = BrainApiServiceTestAccess::convert(Json::parse(kFrame), QStringLiteral("127.0.0.1"));
    for (auto _ : state) {
        HardwareMetrics m = HardwareMetrics::fromJson(converted);
        benchmark::DoNotOptimize(m);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PartFromJson);

void BM_PartParseLocalTimestamp(benchmark::State& state)
{
    const QString text = QStringLiteral("2026-12-16T04:01:52.171443");
    for (auto _ : state) {
        DateTime t = DateTime::parse(text);
        benchmark::DoNotOptimize(t);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PartParseLocalTimestamp);

void BM_PartParseUtcTimestamp(benchmark::State& state)
{
    const QString text = QStringLiteral("2026-12-16T04:01:52.171443Z");
    for (auto _ : state) {
        DateTime t = DateTime::parse(text);
        benchmark::DoNotOptimize(t);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PartParseUtcTimestamp);

void BM_PartLogLine(benchmark::State& state)
{
    const QString& text = message();
    for (auto _ : state)
        debugPrint(QStringLiteral("[BrainAPI] Received message: ") + text.left(200) + QStringLiteral("..."));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PartLogLine);

// Keeps the per-benchmark rates for the summary.
class Collector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // The median of repetitions when there are some, else the single run.
        for (const auto& r : runs) {
            if (r.error_occurred)
                continue;
            const auto& name = r.run_name.function_name;
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                medians[name] = r.counters.at("items_per_second");
            else if (r.run_type == Run::RT_Iteration)
                rates[name] = r.counters.at("items_per_second");
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double rate(const std::string& name) const
    {
        if (auto it = medians.find(name); it != medians.end())
            return it->second;
        auto it = rates.find(name);
        return it == rates.end() ? 0.0 : it->second;
    }
    std::map<std::string, double> rates;
    std::map<std::string, double> medians;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // The handler's diagnostic lines go to the debug console (stderr); keep them off the report.
    const int savedStderr = ::dup(2);
    const int devNull = ::open("/dev/null", O_WRONLY);
    ::dup2(devNull, 2);
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    ::dup2(savedStderr, 2);
    const double decode = collector.rate("BM_DecodeOnly");
    const double whole = collector.rate("BM_HandleWebSocketMessage");
    const double wholeUtc = collector.rate("BM_HandleWebSocketMessageUtcStamp");
    if (decode > 0 && whole > 0) {
        std::printf("\nframe of %d bytes\n", int(std::strlen(kFrame)));
        std::printf("decode only:        %10.0f frames/s\n", decode);
        std::printf("whole handler:      %10.0f frames/s   (goal >= 20000)\n", whole);
        std::printf("whole / decode:     %10.2f x          (goal <= 3)\n", decode / whole);
        if (wholeUtc > 0)
            std::printf("UTC-stamped frame:  %10.0f frames/s, %.2f x decode\n", wholeUtc, decode / wholeUtc);
    }
    benchmark::Shutdown();
    return 0;
}
