// Reading, writing, equality, hash and text form of the Brain PC records.
#include "core/foundation/errors.h"
#include "admin/brain_pc/hardware_metrics.h"
#include "admin/brain_pc/service_status.h"

#include <QTest>
#include <cmath>
#include <limits>

using namespace korvane;

namespace {

Json parse(const QString& text)
{
    return Json::parse(text.toStdString());
}

template <class R> std::pair<QString, QString> readAs(const Json& j)
{
    const R r = R::fromJson(j);
    return {r.toString(), QString::fromStdString(r.toJson().dump())};
}

// Text form and written JSON of a record of the named type read from json.
std::pair<QString, QString> readRecord(const QString& type, const Json& j)
{
    if (type == QLatin1String("CoreMetrics"))
        return readAs<CoreMetrics>(j);
    if (type == QLatin1String("CpuMetrics"))
        return readAs<CpuMetrics>(j);
    if (type == QLatin1String("MemoryMetrics"))
        return readAs<MemoryMetrics>(j);
    if (type == QLatin1String("GpuMetrics"))
        return readAs<GpuMetrics>(j);
    if (type == QLatin1String("NetworkMetrics"))
        return readAs<NetworkMetrics>(j);
    if (type == QLatin1String("DiskMetrics"))
        return readAs<DiskMetrics>(j);
    if (type == QLatin1String("TemperatureMetrics"))
        return readAs<TemperatureMetrics>(j);
    if (type == QLatin1String("HardwareMetrics"))
        return readAs<HardwareMetrics>(j);
    if (type == QLatin1String("MetricsDataPoint"))
        return readAs<MetricsDataPoint>(j);
    if (type == QLatin1String("MetricsHistory"))
        return readAs<MetricsHistory>(j);
    if (type == QLatin1String("ServiceStatus"))
        return readAs<ServiceStatus>(j);
    if (type == QLatin1String("ServiceListResponse"))
        return readAs<ServiceListResponse>(j);
    if (type == QLatin1String("ServiceActionResult"))
        return readAs<ServiceActionResult>(j);
    if (type == QLatin1String("DockerContainer")) {
        DockerContainer::fromJson(j);
        return {};
    }
    qFatal("unknown record type");
}

const char* kHardware = R"({
  "timestamp": "2026-01-05T10:00:00.250Z",
  "cpu": {"usagePercent": 37.5, "temperature": 61, "cores": [
      {"coreId": 0, "usagePercent": 40, "temperature": 0, "frequency": 3600},
      {"coreId": 1, "usagePercent": 35.25, "temperature": 0, "frequency": 3600}],
    "model": "AMD Ryzen 7 5700X", "coreCount": 2, "threadCount": 2},
  "memory": {"usedGb": 12.5, "totalGb": 32, "usagePercent": 39.0625, "availableGb": 19.5},
  "gpu": {"usagePercent": 5, "temperature": 40, "vramUsedGb": 1.5, "vramTotalGb": 12, "vramUsagePercent": 12.5,
          "model": "NVIDIA Titan V", "powerWatts": 44.2},
  "network": {"rxMbps": 1, "txMbps": 0.5, "interfaceName": "enp5s0", "ipAddress": "127.0.0.1",
              "rxPackets": 0, "txPackets": 0},
  "disks": [{"name": "sda", "mountPoint": "sda", "usedGb": 100, "totalGb": 500, "usagePercent": 20,
             "temperature": 33, "fsType": "ext4", "readMbps": 1.5, "writeMbps": 0},
            {"name": "nvme0n1", "mountPoint": "nvme0n1", "usedGb": 1, "totalGb": 2, "usagePercent": 50,
             "temperature": 40, "fsType": "ext4"}],
  "temperatures": {"cpuTemp": 61, "gpuTemp": 40, "motherboardTemp": null, "cpuCoreTemps": [60, 62.5],
                   "diskTemps": {"sda": 33, "nvme0n1": 40}}
})";

const char* kServiceList = R"({"services": [
  {"name": "ollama", "displayName": "Ollama", "state": "running", "lastChecked": "2026-01-05T10:00:00",
   "errorMessage": null, "pid": 4242.0, "uptime": "1:02:03", "cpuPercent": 3, "memoryMb": 512.5},
  {"name": "redis", "displayName": "Redis", "state": "stopped", "lastChecked": "2026-01-05T10:00:00.000001"}],
  "timestamp": "2026-01-05T10:00:01Z"})";

} // namespace

class TestBrainRecords : public QObject {
    Q_OBJECT
private slots:
    void readsAndWrites_data();
    void readsAndWrites();
    void rejects_data();
    void rejects();
    void roundTripsWholeRecords_data();
    void roundTripsWholeRecords();
    void equalityFollowsFields();
    void realEqualityAndHash();
    void bigIntegersWidenOrSaturate_data();
    void bigIntegersWidenOrSaturate();
    void dockerContainerReads();
    void enumTextForms();
};

void TestBrainRecords::readsAndWrites_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written"); // toJson, compact; empty: not checked

    QTest::newRow("data point: integer value, UTC, no label")
        << "MetricsDataPoint"
        << R"({"timestamp":"2026-01-05T10:00:00Z","value":42})"
        << "MetricsDataPoint(timestamp: 2026-01-05 10:00:00.000Z, value: 42.0, label: null)"
        << R"({"timestamp":"2026-01-05T10:00:00.000Z","value":42.0,"label":null})";
    QTest::newRow("data point: microseconds, offset becomes UTC, label")
        << "MetricsDataPoint"
        << R"({"timestamp":"2026-01-05T10:00:00.123456+02:00","value":1.5,"label":"CPU"})"
        << "MetricsDataPoint(timestamp: 2026-01-05 08:00:00.123456Z, value: 1.5, label: CPU)"
        << R"({"timestamp":"2026-01-05T08:00:00.123456Z","value":1.5,"label":"CPU"})";
    QTest::newRow("data point: local time has no Z")
        << "MetricsDataPoint"
        << R"({"timestamp":"2026-01-05T10:00:00","value":0,"label":null})"
        << "MetricsDataPoint(timestamp: 2026-01-05 10:00:00.000, value: 0.0, label: null)"
        << R"({"timestamp":"2026-01-05T10:00:00.000","value":0.0,"label":null})";
    QTest::newRow("core: the documented text form")
        << "CoreMetrics"
        << R"({"coreId":0,"usagePercent":12.5,"temperature":0,"frequency":3600})"
        << "CoreMetrics(coreId: 0, usagePercent: 12.5, temperature: 0.0, frequency: 3600.0)"
        << R"({"coreId":0,"usagePercent":12.5,"temperature":0.0,"frequency":3600.0})";
    QTest::newRow("core: integers truncate toward zero")
        << "CoreMetrics"
        << R"({"coreId":-7.9,"usagePercent":1e-7,"temperature":1e21,"frequency":0.1})"
        << "CoreMetrics(coreId: -7, usagePercent: 1e-7, temperature: 1e+21, frequency: 0.1)"
        << "";
    QTest::newRow("cpu: 8.0 cores, 45 percent, empty cores")
        << "CpuMetrics"
        << R"({"usagePercent":45,"temperature":50.5,"cores":[],"model":"X","coreCount":8.0,"threadCount":7.9})"
        << "CpuMetrics(usagePercent: 45.0, temperature: 50.5, cores: [], model: X, coreCount: 8, threadCount: 7)"
        << R"({"usagePercent":45.0,"temperature":50.5,"cores":[],"model":"X","coreCount":8,"threadCount":7})";
    QTest::newRow("disk: missing read and write rates are 0.0")
        << "DiskMetrics"
        << R"({"name":"sda","mountPoint":"/","usedGb":1,"totalGb":2,"usagePercent":50,"temperature":30,"fsType":"ext4"})"
        << "DiskMetrics(name: sda, mountPoint: /, usedGb: 1.0, totalGb: 2.0, usagePercent: 50.0, temperature: 30.0, "
           "fsType: ext4, readMbps: 0.0, writeMbps: 0.0)"
        << R"({"name":"sda","mountPoint":"/","usedGb":1.0,"totalGb":2.0,"usagePercent":50.0,"temperature":30.0,"fsType":"ext4","readMbps":0.0,"writeMbps":0.0})";
    QTest::newRow("disk: null read rate is 0.0")
        << "DiskMetrics"
        << R"({"name":"a","mountPoint":"a","usedGb":0,"totalGb":0,"usagePercent":0,"temperature":0,"fsType":"x","readMbps":null,"writeMbps":2})"
        << "DiskMetrics(name: a, mountPoint: a, usedGb: 0.0, totalGb: 0.0, usagePercent: 0.0, temperature: 0.0, "
           "fsType: x, readMbps: 0.0, writeMbps: 2.0)"
        << "";
    QTest::newRow("temperatures: null motherboard, empty list and map")
        << "TemperatureMetrics"
        << R"({"cpuTemp":50,"gpuTemp":40,"motherboardTemp":null,"cpuCoreTemps":[],"diskTemps":{}})"
        << "TemperatureMetrics(cpuTemp: 50.0, gpuTemp: 40.0, motherboardTemp: null, cpuCoreTemps: [], diskTemps: {})"
        << R"({"cpuTemp":50.0,"gpuTemp":40.0,"motherboardTemp":null,"cpuCoreTemps":[],"diskTemps":{}})";
    QTest::newRow("temperatures: missing motherboard, map keeps server order")
        << "TemperatureMetrics"
        << R"({"cpuTemp":50,"gpuTemp":40,"cpuCoreTemps":[1,2.5],"diskTemps":{"sdb":31,"sda":30.5}})"
        << "TemperatureMetrics(cpuTemp: 50.0, gpuTemp: 40.0, motherboardTemp: null, cpuCoreTemps: [1.0, 2.5], "
           "diskTemps: {sdb: 31.0, sda: 30.5})"
        << R"({"cpuTemp":50.0,"gpuTemp":40.0,"motherboardTemp":null,"cpuCoreTemps":[1.0,2.5],"diskTemps":{"sdb":31.0,"sda":30.5}})";
    QTest::newRow("service: running without optional fields")
        << "ServiceStatus"
        << R"({"name":"api","displayName":"API","state":"running","lastChecked":"2026-01-05T10:00:00Z"})"
        << "ServiceStatus(name: api, displayName: API, state: ServiceState.running, lastChecked: 2026-01-05 "
           "10:00:00.000Z, errorMessage: null, pid: null, uptime: null, cpuPercent: null, memoryMb: null)"
        << R"({"name":"api","displayName":"API","state":"running","lastChecked":"2026-01-05T10:00:00.000Z","errorMessage":null,"pid":null,"uptime":null,"cpuPercent":null,"memoryMb":null})";
    QTest::newRow("service: pid 4242.0, cpu 3, stopped")
        << "ServiceStatus"
        << R"({"name":"a","displayName":"A","state":"stopped","lastChecked":"2026-01-05T10:00:00Z","errorMessage":"boom","pid":4242.0,"uptime":"1:00","cpuPercent":3,"memoryMb":10.25})"
        << "ServiceStatus(name: a, displayName: A, state: ServiceState.stopped, lastChecked: 2026-01-05 "
           "10:00:00.000Z, errorMessage: boom, pid: 4242, uptime: 1:00, cpuPercent: 3.0, memoryMb: 10.25)"
        << R"({"name":"a","displayName":"A","state":"stopped","lastChecked":"2026-01-05T10:00:00.000Z","errorMessage":"boom","pid":4242,"uptime":"1:00","cpuPercent":3.0,"memoryMb":10.25})";
    QTest::newRow("action: null new status")
        << "ServiceActionResult"
        << R"({"success":true,"serviceName":"a","action":"start","newStatus":null})"
        << "ServiceActionResult(success: true, serviceName: a, action: start, message: null, newStatus: null)"
        << R"({"success":true,"serviceName":"a","action":"start","message":null,"newStatus":null})";
    QTest::newRow("action: nested new status")
        << "ServiceActionResult"
        << R"({"success":false,"serviceName":"a","action":"stop","message":"no","newStatus":{"name":"a","displayName":"A","state":"error","lastChecked":"2026-01-05T10:00:00Z"}})"
        << "ServiceActionResult(success: false, serviceName: a, action: stop, message: no, newStatus: "
           "ServiceStatus(name: a, displayName: A, state: ServiceState.error, lastChecked: 2026-01-05 10:00:00.000Z, "
           "errorMessage: null, pid: null, uptime: null, cpuPercent: null, memoryMb: null))"
        << "";
}

void TestBrainRecords::readsAndWrites()
{
    QFETCH(QString, type);
    QFETCH(QString, input);
    QFETCH(QString, text);
    QFETCH(QString, written);
    const auto [gotText, gotJson] = readRecord(type, parse(input));
    QCOMPARE(gotText, text);
    if (!written.isEmpty())
        QCOMPARE(gotJson, written);
}

void TestBrainRecords::rejects_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("errorPrefix"); // beginning of the caught error's text form

    const QString gpu =
        R"({"usagePercent":1,"temperature":1,"vramUsedGb":1,"vramTotalGb":1,"vramUsagePercent":1,"powerWatts":1})";
    QTest::newRow("gpu without model") << "GpuMetrics" << gpu << "TypeError: GpuMetrics.model";
    QTest::newRow("gpu model null") << "GpuMetrics" << QString(gpu).replace("{", R"({"model":null,)")
                                    << "TypeError: GpuMetrics.model";
    QTest::newRow("string for a number") << "CoreMetrics"
                                         << R"({"coreId":0,"usagePercent":"12","temperature":0,"frequency":0})"
                                         << "TypeError: CoreMetrics.usagePercent";
    QTest::newRow("number for a text")
        << "NetworkMetrics"
        << R"({"rxMbps":0,"txMbps":0,"interfaceName":5,"ipAddress":"x","rxPackets":0,"txPackets":0})"
        << "TypeError: NetworkMetrics.interfaceName";
    QTest::newRow("object for a list") << "TemperatureMetrics"
                                       << R"({"cpuTemp":0,"gpuTemp":0,"cpuCoreTemps":{},"diskTemps":{}})"
                                       << "TypeError: TemperatureMetrics.cpuCoreTemps";
    QTest::newRow("null element in a real list")
        << "TemperatureMetrics"
        << R"({"cpuTemp":0,"gpuTemp":0,"cpuCoreTemps":[1,null],"diskTemps":{}})"
        << "TypeError: TemperatureMetrics.cpuCoreTemps";
    QTest::newRow("text value in the disk map")
        << "TemperatureMetrics"
        << R"({"cpuTemp":0,"gpuTemp":0,"cpuCoreTemps":[],"diskTemps":{"sda":"hot"}})"
        << "TypeError: TemperatureMetrics.diskTemps";
    QTest::newRow("number where a record is expected")
        << "CpuMetrics"
        << R"({"usagePercent":0,"temperature":0,"cores":[1],"model":"x","coreCount":0,"threadCount":0})"
        << "TypeError: CpuMetrics.cores";
    QTest::newRow("date-time not ISO-8601") << "MetricsDataPoint"
                                            << R"({"timestamp":"05/01/2026 10:00","value":1})"
                                            << "FormatException: ";
    QTest::newRow("date-time as a number") << "MetricsDataPoint"
                                           << R"({"timestamp":1767607200000,"value":1})"
                                           << "TypeError: MetricsDataPoint.timestamp";
    QTest::newRow("history missing a series")
        << "MetricsHistory"
        << R"({"cpuUsage":[],"memoryUsage":[],"gpuUsage":[],"temperatures":[],"networkRx":[]})"
        << "TypeError: MetricsHistory.networkTx";
    QTest::newRow("state with a capital letter")
        << "ServiceStatus"
        << R"({"name":"a","displayName":"A","state":"Running","lastChecked":"2026-01-05T10:00:00Z"})"
        << "Invalid argument(s): `Running` is not one of the supported values: running, stopped, starting, stopping, "
           "error, unknown";
    QTest::newRow("state null")
        << "ServiceStatus"
        << R"({"name":"a","displayName":"A","state":null,"lastChecked":"2026-01-05T10:00:00Z"})"
        << "Invalid argument(s): A value must be provided. Supported values: running, stopped, starting, stopping, "
           "error, unknown";
    QTest::newRow("state as a number")
        << "ServiceStatus"
        << R"({"name":"a","displayName":"A","state":3,"lastChecked":"2026-01-05T10:00:00Z"})"
        << "TypeError: ServiceStatus.state";
    QTest::newRow("state as a list")
        << "ServiceStatus"
        << R"({"name":"a","displayName":"A","state":["running"],"lastChecked":"2026-01-05T10:00:00Z"})"
        << "TypeError: ServiceStatus.state";
    QTest::newRow("state as a boolean in a list")
        << "ServiceListResponse"
        << R"({"services":[{"name":"a","displayName":"A","state":true,"lastChecked":"2026-01-05T10:00:00Z"}],
               "timestamp":"2026-01-05T10:00:00Z"})"
        << "TypeError: ServiceStatus.state";
    QTest::newRow("state missing") << "ServiceStatus"
                                   << R"({"name":"a","displayName":"A","lastChecked":"2026-01-05T10:00:00Z"})"
                                   << "Invalid argument(s): A value must be provided. Supported values: ";
    QTest::newRow("one unlisted state fails the whole list")
        << "ServiceListResponse"
        << R"({"services":[{"name":"a","displayName":"A","state":"running","lastChecked":"2026-01-05T10:00:00Z"},
                           {"name":"b","displayName":"B","state":"paused","lastChecked":"2026-01-05T10:00:00Z"}],
               "timestamp":"2026-01-05T10:00:00Z"})"
        << "Invalid argument(s): `paused` is not one of the supported values: ";
    QTest::newRow("success as the string true") << "ServiceActionResult"
                                                << R"({"success":"true","serviceName":"a","action":"start"})"
                                                << "TypeError: ServiceActionResult.success";
    QTest::newRow("new status as a list") << "ServiceActionResult"
                                          << R"({"success":true,"serviceName":"a","action":"start","newStatus":[]})"
                                          << "TypeError: ServiceActionResult.newStatus";
    QTest::newRow("container without image") << "DockerContainer"
                                             << R"({"id":"1","name":"n","state":"running","status":"Up"})"
                                             << "TypeError: DockerContainer.image";
    QTest::newRow("container status a number") << "DockerContainer"
                                               << R"({"id":"1","name":"n","image":"i","state":"running","status":3})"
                                               << "TypeError: DockerContainer.status";
    QTest::newRow("array for a record") << "HardwareMetrics"
                                        << "[]"
                                        << "TypeError: HardwareMetrics";
}

void TestBrainRecords::rejects()
{
    QFETCH(QString, type);
    QFETCH(QString, input);
    QFETCH(QString, errorPrefix);
    try {
        readRecord(type, parse(input));
        QFAIL("read did not fail");
    } catch (const Error& e) {
        QVERIFY2(e.toString().startsWith(errorPrefix), qPrintable(e.toString()));
    }
}

void TestBrainRecords::roundTripsWholeRecords_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("input");
    QTest::newRow("hardware metrics") << "HardwareMetrics" << kHardware;
    QTest::newRow("service list") << "ServiceListResponse" << kServiceList;
    QTest::newRow("history") << "MetricsHistory"
                             << R"({"cpuUsage":[{"timestamp":"2026-01-05T09:00:00","value":1}],"memoryUsage":[],
                                    "gpuUsage":[],"temperatures":[{"timestamp":"2026-01-05T09:00:00.5Z","value":50,"label":"CPU"}],
                                    "networkRx":[],"networkTx":[]})";
}

// Writing then reading gives an equal record, and what is written again is the same text.
void TestBrainRecords::roundTripsWholeRecords()
{
    QFETCH(QString, type);
    QFETCH(QString, input);
    const Json j = parse(input);
    auto check = [&](auto tag) {
        using R = decltype(tag);
        const R first = R::fromJson(j);
        const Json written = first.toJson();
        const R second = R::fromJson(written);
        QVERIFY(first == second);
        QCOMPARE(first.hash(), second.hash());
        QCOMPARE(second.toJson().dump(), written.dump());
        QCOMPARE(second.toString(), first.toString());
        // Keys in field order, as the server's own order may differ.
        QStringList keys;
        for (auto it = written.begin(); it != written.end(); ++it)
            keys << QString::fromStdString(it.key());
        QStringList fieldOrder;
        std::apply([&](const auto&... f) { ((fieldOrder << QString::fromLatin1(f.name)), ...); }, R::fields());
        QCOMPARE(keys, fieldOrder);
    };
    if (type == QLatin1String("HardwareMetrics"))
        check(HardwareMetrics());
    else if (type == QLatin1String("ServiceListResponse"))
        check(ServiceListResponse());
    else
        check(MetricsHistory());
}

void TestBrainRecords::equalityFollowsFields()
{
    const HardwareMetrics a = HardwareMetrics::fromJson(parse(kHardware));
    const HardwareMetrics b = HardwareMetrics::fromJson(parse(kHardware));
    QVERIFY(a == b);
    QCOMPARE(a.hash(), b.hash());
    QCOMPARE(std::hash<HardwareMetrics>()(a), std::hash<HardwareMetrics>()(b));

    // One element of disks changed.
    Json changed = parse(kHardware);
    changed["disks"][1]["usagePercent"] = 51;
    QVERIFY(!(a == HardwareMetrics::fromJson(changed)));
    // One element fewer.
    changed = parse(kHardware);
    changed["disks"].erase(1);
    QVERIFY(!(a == HardwareMetrics::fromJson(changed)));
    // The same instant as local time.
    changed = parse(kHardware);
    const DateTime utc = DateTime::parse(QStringLiteral("2026-01-05T10:00:00.250Z"));
    changed["timestamp"] = utc.toLocal().toIso8601String().toStdString();
    const HardwareMetrics local = HardwareMetrics::fromJson(changed);
    QVERIFY(local.timestamp().isAtSameMomentAs(a.timestamp()));
    QVERIFY(!(a == local));
    // Null motherboard temperature differs from 0.0.
    changed = parse(kHardware);
    changed["temperatures"]["motherboardTemp"] = 0;
    QVERIFY(!(a == HardwareMetrics::fromJson(changed)));
    // Disk temperatures compare regardless of order, and hash alike.
    changed = parse(kHardware);
    changed["temperatures"]["diskTemps"] = Json::parse(R"({"nvme0n1": 40, "sda": 33.0})");
    const HardwareMetrics reordered = HardwareMetrics::fromJson(changed);
    QVERIFY(a == reordered);
    QCOMPARE(a.hash(), reordered.hash());

    const ServiceListResponse l1 = ServiceListResponse::fromJson(parse(kServiceList));
    const ServiceListResponse l2 = ServiceListResponse::fromJson(parse(kServiceList));
    QVERIFY(l1 == l2);
    QCOMPARE(l1.hash(), l2.hash());
    QVERIFY(l1.services().at(1).state() == ServiceState::stopped);
    QVERIFY(l1.services().at(1).toString().contains(QLatin1String("state: ServiceState.stopped")));
    // Microseconds are part of a date-time.
    QCOMPARE(l1.services().at(1).lastChecked().microsecond(), 1);
}

void TestBrainRecords::realEqualityAndHash()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const DateTime t = DateTime::utc(2026, 1, 5, 10);
    QVERIFY(MetricsDataPoint(t, nan) == MetricsDataPoint(t, nan));
    QCOMPARE(MetricsDataPoint(t, nan).hash(), MetricsDataPoint(t, nan).hash());
    QVERIFY(MetricsDataPoint(t, 0.0) == MetricsDataPoint(t, -0.0));
    QCOMPARE(MetricsDataPoint(t, 0.0).hash(), MetricsDataPoint(t, -0.0).hash());
    QVERIFY(!(MetricsDataPoint(t, 1.0) == MetricsDataPoint(t, 1.0, QStringLiteral("x"))));
    QVERIFY(!(MetricsDataPoint(t, 1.0) == MetricsDataPoint(t.toLocal(), 1.0)));
    QVERIFY(!(MetricsDataPoint(t, 1.0) == MetricsDataPoint(t.addMicroseconds(1), 1.0)));
    QCOMPARE(MetricsDataPoint(t, nan).toString(),
             QStringLiteral("MetricsDataPoint(timestamp: 2026-01-05 10:00:00.000Z, value: NaN, label: null)"));
    // Same field values in another record type are not the same record.
    QVERIFY(CoreMetrics(0, 1, 2, 3).hash() != MemoryMetrics(0, 1, 2, 3).hash());
}

void TestBrainRecords::bigIntegersWidenOrSaturate_data()
{
    QTest::addColumn<QString>("number"); // JSON text
    QTest::addColumn<double>("real");
    QTest::addColumn<qint64>("integer");
    const qint64 max = std::numeric_limits<qint64>::max();
    QTest::newRow("2^63 - 1") << "9223372036854775807" << 9223372036854775807.0 << max;
    QTest::newRow("2^63") << "9223372036854775808" << 9223372036854775808.0 << max;
    QTest::newRow("2^64 - 1") << "18446744073709551615" << 18446744073709551615.0 << max;
    QTest::newRow("2^64, read as a real") << "18446744073709551616" << 18446744073709551616.0 << max;
    QTest::newRow("-2^63") << "-9223372036854775808" << -9223372036854775808.0 << std::numeric_limits<qint64>::min();
}

// Integers from 2^63 on arrive as unsigned numbers: reals take their value, integers saturate;
// none wraps to a negative number.
void TestBrainRecords::bigIntegersWidenOrSaturate()
{
    QFETCH(QString, number);
    QFETCH(double, real);
    QFETCH(qint64, integer);
    const CoreMetrics core = CoreMetrics::fromJson(
        parse(QStringLiteral(R"({"coreId":%1,"usagePercent":%1,"temperature":0,"frequency":%1})").arg(number)));
    QCOMPARE(core.coreId(), integer);
    QCOMPARE(core.usagePercent(), real);
    QCOMPARE(core.frequency(), real);

    const NetworkMetrics network = NetworkMetrics::fromJson(parse(
        QStringLiteral(R"({"rxMbps":%1,"txMbps":0,"interfaceName":"e","ipAddress":"x","rxPackets":%1,"txPackets":0})")
            .arg(number)));
    QCOMPARE(network.rxMbps(), real);
    QCOMPARE(network.rxPackets(), integer);

    const ServiceStatus status = ServiceStatus::fromJson(parse(
        QStringLiteral(
            R"({"name":"a","displayName":"A","state":"running","lastChecked":"2026-01-05T10:00:00Z","pid":%1,"cpuPercent":%1,"memoryMb":%1})")
            .arg(number)));
    QCOMPARE(status.pid().value_or(0), integer);
    QCOMPARE(status.cpuPercent().value_or(0), real);
    QCOMPARE(status.memoryMb().value_or(0), real);

    const TemperatureMetrics temps = TemperatureMetrics::fromJson(
        parse(QStringLiteral(R"({"cpuTemp":%1,"gpuTemp":0,"cpuCoreTemps":[%1],"diskTemps":{"sda":%1}})").arg(number)));
    QCOMPARE(temps.cpuTemp(), real);
    QCOMPARE(temps.cpuCoreTemps().value(0), real);
    QCOMPARE(temps.diskTemps().value(QStringLiteral("sda")).value_or(0), real);
}

void TestBrainRecords::dockerContainerReads()
{
    const DockerContainer c = DockerContainer::fromJson(
        parse(R"({"id":"3f4e","name":"api","image":"korvane/api:1","state":"Running","status":"Up 2 hours","x":1})"));
    QCOMPARE(c.id(), QStringLiteral("3f4e"));
    QCOMPARE(c.name(), QStringLiteral("api"));
    QCOMPARE(c.image(), QStringLiteral("korvane/api:1"));
    QCOMPARE(c.state(), QStringLiteral("Running"));
    QCOMPARE(c.status(), QStringLiteral("Up 2 hours"));
}

void TestBrainRecords::enumTextForms()
{
    QCOMPARE(toString(ServiceState::running), QStringLiteral("ServiceState.running"));
    QCOMPARE(toString(ServiceState::unknown), QStringLiteral("ServiceState.unknown"));
    QVERIFY(serviceStateFromJson(Json("stopping")) == ServiceState::stopping);
}

QTEST_GUILESS_MAIN(TestBrainRecords)
#include "brain_records_test.moc"
