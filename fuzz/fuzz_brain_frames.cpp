// libFuzzer target over the Brain PC wire readers: the metrics frame handler (decode, convert,
// read) and every record reader. Properties checked besides memory safety: a record that reads
// writes back to JSON that reads as an equal record with an equal hash.
#include "tests/fixtures/brain_pc_simulator/brain_api_test_access.h"
#include "core/foundation/errors.h"
#include "admin/brain_pc/hardware_metrics.h"
#include "admin/brain_pc/service_status.h"

#include <QCoreApplication>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace korvane;

namespace {

BrainApiService* service = nullptr;

template <class R> void roundTrip(const Json& json)
{
    try {
        const R record = R::fromJson(json);
        const R again = R::fromJson(record.toJson());
        if (!(record == again) || record.hash() != again.hash() || record.toString() != again.toString()) {
            std::fprintf(stderr, "round trip changed a %s:\n%s\n%s\n", R::typeName, qPrintable(record.toString()),
                         qPrintable(again.toString()));
            std::abort();
        }
    } catch (const Error&) {
        // Type, format and argument errors are the readers' answer to bad input.
    }
}

void readEverything(const Json& json)
{
    roundTrip<CoreMetrics>(json);
    roundTrip<CpuMetrics>(json);
    roundTrip<MemoryMetrics>(json);
    roundTrip<GpuMetrics>(json);
    roundTrip<NetworkMetrics>(json);
    roundTrip<DiskMetrics>(json);
    roundTrip<TemperatureMetrics>(json);
    roundTrip<HardwareMetrics>(json);
    roundTrip<MetricsDataPoint>(json);
    roundTrip<MetricsHistory>(json);
    roundTrip<ServiceStatus>(json);
    roundTrip<ServiceListResponse>(json);
    roundTrip<ServiceActionResult>(json);
    try {
        DockerContainer::fromJson(json);
    } catch (const Error&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    service = new BrainApiService(BrainApiService::Config{QStringLiteral("127.0.0.1"), 8080});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString message = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    // The whole handler, as a frame from the socket; it must never throw.
    BrainApiServiceTestAccess::handleMessage(*service, message);

    Json json;
    try {
        json = parseJson(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const Json::exception&) {
        return 0;
    }
    if (!json.is_object())
        return 0;
    readEverything(json);
    for (const auto& [key, value] : json.items())
        if (value.is_object())
            readEverything(value);
    try {
        roundTrip<HardwareMetrics>(BrainApiServiceTestAccess::convert(json, QStringLiteral("127.0.0.1")));
    } catch (const Error&) {
    }
    return 0;
}
