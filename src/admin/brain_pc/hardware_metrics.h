#pragma once

#include "core/foundation/date_time.h"
#include "core/foundation/json.h"
#include "admin/brain_pc/record_field.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <utility>

namespace korvane {

// Records of the Brain PC's hardware metrics. Each is an immutable value: built once from its
// fields (or read with fromJson), with value equality, a hash, a text form and toJson.
// fromJson throws TypeError (missing key, wrong kind) or FormatException (bad date-time).

// Text keys to reals in the server's order; equality and hash ignore the order.
class RealMap {
public:
    using Entry = std::pair<QString, double>;

    RealMap() = default;
    RealMap(std::initializer_list<Entry> entries);
    explicit RealMap(const QList<Entry>& entries); // a later duplicate key replaces the earlier value

    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    bool contains(const QString& key) const;
    std::optional<double> value(const QString& key) const;
    QStringList keys() const;
    const QList<Entry>& entries() const { return m_entries; }
    QList<Entry>::const_iterator begin() const { return m_entries.cbegin(); }
    QList<Entry>::const_iterator end() const { return m_entries.cend(); }

    bool operator==(const RealMap& other) const;
    std::size_t hash() const;

private:
    void insert(const QString& key, double value);
    QList<Entry> m_entries;
};

class CoreMetrics {
public:
    CoreMetrics() = default;
    CoreMetrics(std::int64_t coreId, double usagePercent, double temperature, double frequency)
        : m_coreId(coreId), m_usagePercent(usagePercent), m_temperature(temperature), m_frequency(frequency)
    {
    }

    std::int64_t coreId() const { return m_coreId; }
    double usagePercent() const { return m_usagePercent; }
    double temperature() const { return m_temperature; }
    double frequency() const { return m_frequency; }

    KORVANE_RECORD_OPERATIONS(CoreMetrics)

    static constexpr const char* typeName = "CoreMetrics";
    static constexpr auto fields()
    {
        using R = CoreMetrics;
        return std::make_tuple(record::field("coreId", &R::m_coreId), record::field("usagePercent", &R::m_usagePercent),
                               record::field("temperature", &R::m_temperature),
                               record::field("frequency", &R::m_frequency));
    }

private:
    std::int64_t m_coreId = 0;
    double m_usagePercent = 0;
    double m_temperature = 0;
    double m_frequency = 0;
};

class CpuMetrics {
public:
    CpuMetrics() = default;
    CpuMetrics(double usagePercent, double temperature, QList<CoreMetrics> cores, QString model, std::int64_t coreCount,
               std::int64_t threadCount)
        : m_usagePercent(usagePercent), m_temperature(temperature), m_cores(std::move(cores)),
          m_model(std::move(model)), m_coreCount(coreCount), m_threadCount(threadCount)
    {
    }

    double usagePercent() const { return m_usagePercent; }
    double temperature() const { return m_temperature; }
    const QList<CoreMetrics>& cores() const { return m_cores; }
    const QString& model() const { return m_model; }
    std::int64_t coreCount() const { return m_coreCount; }
    std::int64_t threadCount() const { return m_threadCount; }

    KORVANE_RECORD_OPERATIONS(CpuMetrics)

    static constexpr const char* typeName = "CpuMetrics";
    static constexpr auto fields()
    {
        using R = CpuMetrics;
        return std::make_tuple(record::field("usagePercent", &R::m_usagePercent),
                               record::field("temperature", &R::m_temperature), record::field("cores", &R::m_cores),
                               record::field("model", &R::m_model), record::field("coreCount", &R::m_coreCount),
                               record::field("threadCount", &R::m_threadCount));
    }

private:
    double m_usagePercent = 0;
    double m_temperature = 0;
    QList<CoreMetrics> m_cores;
    QString m_model;
    std::int64_t m_coreCount = 0;
    std::int64_t m_threadCount = 0;
};

class MemoryMetrics {
public:
    MemoryMetrics() = default;
    MemoryMetrics(double usedGb, double totalGb, double usagePercent, double availableGb)
        : m_usedGb(usedGb), m_totalGb(totalGb), m_usagePercent(usagePercent), m_availableGb(availableGb)
    {
    }

    double usedGb() const { return m_usedGb; }
    double totalGb() const { return m_totalGb; }
    double usagePercent() const { return m_usagePercent; }
    double availableGb() const { return m_availableGb; }

    KORVANE_RECORD_OPERATIONS(MemoryMetrics)

    static constexpr const char* typeName = "MemoryMetrics";
    static constexpr auto fields()
    {
        using R = MemoryMetrics;
        return std::make_tuple(record::field("usedGb", &R::m_usedGb), record::field("totalGb", &R::m_totalGb),
                               record::field("usagePercent", &R::m_usagePercent),
                               record::field("availableGb", &R::m_availableGb));
    }

private:
    double m_usedGb = 0;
    double m_totalGb = 0;
    double m_usagePercent = 0;
    double m_availableGb = 0;
};

class GpuMetrics {
public:
    GpuMetrics() = default;
    GpuMetrics(double usagePercent, double temperature, double vramUsedGb, double vramTotalGb, double vramUsagePercent,
               QString model, double powerWatts)
        : m_usagePercent(usagePercent), m_temperature(temperature), m_vramUsedGb(vramUsedGb),
          m_vramTotalGb(vramTotalGb), m_vramUsagePercent(vramUsagePercent), m_model(std::move(model)),
          m_powerWatts(powerWatts)
    {
    }

    double usagePercent() const { return m_usagePercent; }
    double temperature() const { return m_temperature; }
    double vramUsedGb() const { return m_vramUsedGb; }
    double vramTotalGb() const { return m_vramTotalGb; }
    double vramUsagePercent() const { return m_vramUsagePercent; }
    const QString& model() const { return m_model; }
    double powerWatts() const { return m_powerWatts; }

    KORVANE_RECORD_OPERATIONS(GpuMetrics)

    static constexpr const char* typeName = "GpuMetrics";
    static constexpr auto fields()
    {
        using R = GpuMetrics;
        return std::make_tuple(
            record::field("usagePercent", &R::m_usagePercent), record::field("temperature", &R::m_temperature),
            record::field("vramUsedGb", &R::m_vramUsedGb), record::field("vramTotalGb", &R::m_vramTotalGb),
            record::field("vramUsagePercent", &R::m_vramUsagePercent), record::field("model", &R::m_model),
            record::field("powerWatts", &R::m_powerWatts));
    }

private:
    double m_usagePercent = 0;
    double m_temperature = 0;
    double m_vramUsedGb = 0;
    double m_vramTotalGb = 0;
    double m_vramUsagePercent = 0;
    QString m_model;
    double m_powerWatts = 0;
};

class NetworkMetrics {
public:
    NetworkMetrics() = default;
    NetworkMetrics(double rxMbps, double txMbps, QString interfaceName, QString ipAddress, std::int64_t rxPackets,
                   std::int64_t txPackets)
        : m_rxMbps(rxMbps), m_txMbps(txMbps), m_interfaceName(std::move(interfaceName)),
          m_ipAddress(std::move(ipAddress)), m_rxPackets(rxPackets), m_txPackets(txPackets)
    {
    }

    double rxMbps() const { return m_rxMbps; }
    double txMbps() const { return m_txMbps; }
    const QString& interfaceName() const { return m_interfaceName; }
    const QString& ipAddress() const { return m_ipAddress; }
    std::int64_t rxPackets() const { return m_rxPackets; }
    std::int64_t txPackets() const { return m_txPackets; }

    KORVANE_RECORD_OPERATIONS(NetworkMetrics)

    static constexpr const char* typeName = "NetworkMetrics";
    static constexpr auto fields()
    {
        using R = NetworkMetrics;
        return std::make_tuple(record::field("rxMbps", &R::m_rxMbps), record::field("txMbps", &R::m_txMbps),
                               record::field("interfaceName", &R::m_interfaceName),
                               record::field("ipAddress", &R::m_ipAddress), record::field("rxPackets", &R::m_rxPackets),
                               record::field("txPackets", &R::m_txPackets));
    }

private:
    double m_rxMbps = 0;
    double m_txMbps = 0;
    QString m_interfaceName;
    QString m_ipAddress;
    std::int64_t m_rxPackets = 0;
    std::int64_t m_txPackets = 0;
};

class DiskMetrics {
public:
    DiskMetrics() = default;
    DiskMetrics(QString name, QString mountPoint, double usedGb, double totalGb, double usagePercent,
                double temperature, QString fsType, double readMbps = 0.0, double writeMbps = 0.0)
        : m_name(std::move(name)), m_mountPoint(std::move(mountPoint)), m_usedGb(usedGb), m_totalGb(totalGb),
          m_usagePercent(usagePercent), m_temperature(temperature), m_fsType(std::move(fsType)), m_readMbps(readMbps),
          m_writeMbps(writeMbps)
    {
    }

    const QString& name() const { return m_name; }
    const QString& mountPoint() const { return m_mountPoint; }
    double usedGb() const { return m_usedGb; }
    double totalGb() const { return m_totalGb; }
    double usagePercent() const { return m_usagePercent; }
    double temperature() const { return m_temperature; }
    const QString& fsType() const { return m_fsType; }
    double readMbps() const { return m_readMbps; }
    double writeMbps() const { return m_writeMbps; }

    KORVANE_RECORD_OPERATIONS(DiskMetrics)

    static constexpr const char* typeName = "DiskMetrics";
    static constexpr auto fields()
    {
        using R = DiskMetrics;
        return std::make_tuple(record::field("name", &R::m_name), record::field("mountPoint", &R::m_mountPoint),
                               record::field("usedGb", &R::m_usedGb), record::field("totalGb", &R::m_totalGb),
                               record::field("usagePercent", &R::m_usagePercent),
                               record::field("temperature", &R::m_temperature), record::field("fsType", &R::m_fsType),
                               record::field("readMbps", &R::m_readMbps, record::Absent::Zero),
                               record::field("writeMbps", &R::m_writeMbps, record::Absent::Zero));
    }

private:
    QString m_name;
    QString m_mountPoint;
    double m_usedGb = 0;
    double m_totalGb = 0;
    double m_usagePercent = 0;
    double m_temperature = 0;
    QString m_fsType;
    double m_readMbps = 0;
    double m_writeMbps = 0;
};

class TemperatureMetrics {
public:
    TemperatureMetrics() = default;
    TemperatureMetrics(double cpuTemp, double gpuTemp, std::optional<double> motherboardTemp,
                       QList<double> cpuCoreTemps, RealMap diskTemps)
        : m_cpuTemp(cpuTemp), m_gpuTemp(gpuTemp), m_motherboardTemp(motherboardTemp),
          m_cpuCoreTemps(std::move(cpuCoreTemps)), m_diskTemps(std::move(diskTemps))
    {
    }

    double cpuTemp() const { return m_cpuTemp; }
    double gpuTemp() const { return m_gpuTemp; }
    std::optional<double> motherboardTemp() const { return m_motherboardTemp; }
    const QList<double>& cpuCoreTemps() const { return m_cpuCoreTemps; }
    const RealMap& diskTemps() const { return m_diskTemps; }

    KORVANE_RECORD_OPERATIONS(TemperatureMetrics)

    static constexpr const char* typeName = "TemperatureMetrics";
    static constexpr auto fields()
    {
        using R = TemperatureMetrics;
        return std::make_tuple(record::field("cpuTemp", &R::m_cpuTemp), record::field("gpuTemp", &R::m_gpuTemp),
                               record::field("motherboardTemp", &R::m_motherboardTemp),
                               record::field("cpuCoreTemps", &R::m_cpuCoreTemps),
                               record::field("diskTemps", &R::m_diskTemps));
    }

private:
    double m_cpuTemp = 0;
    double m_gpuTemp = 0;
    std::optional<double> m_motherboardTemp;
    QList<double> m_cpuCoreTemps;
    RealMap m_diskTemps;
};

// One live sample of the Brain PC.
class HardwareMetrics {
public:
    HardwareMetrics() = default;
    HardwareMetrics(DateTime timestamp, CpuMetrics cpu, MemoryMetrics memory, GpuMetrics gpu, NetworkMetrics network,
                    QList<DiskMetrics> disks, TemperatureMetrics temperatures)
        : m_timestamp(timestamp), m_cpu(std::move(cpu)), m_memory(memory), m_gpu(std::move(gpu)),
          m_network(std::move(network)), m_disks(std::move(disks)), m_temperatures(std::move(temperatures))
    {
    }

    const DateTime& timestamp() const { return m_timestamp; }
    const CpuMetrics& cpu() const { return m_cpu; }
    const MemoryMetrics& memory() const { return m_memory; }
    const GpuMetrics& gpu() const { return m_gpu; }
    const NetworkMetrics& network() const { return m_network; }
    const QList<DiskMetrics>& disks() const { return m_disks; }
    const TemperatureMetrics& temperatures() const { return m_temperatures; }

    KORVANE_RECORD_OPERATIONS(HardwareMetrics)

    static constexpr const char* typeName = "HardwareMetrics";
    static constexpr auto fields()
    {
        using R = HardwareMetrics;
        return std::make_tuple(record::field("timestamp", &R::m_timestamp), record::field("cpu", &R::m_cpu),
                               record::field("memory", &R::m_memory), record::field("gpu", &R::m_gpu),
                               record::field("network", &R::m_network), record::field("disks", &R::m_disks),
                               record::field("temperatures", &R::m_temperatures));
    }

private:
    DateTime m_timestamp;
    CpuMetrics m_cpu;
    MemoryMetrics m_memory;
    GpuMetrics m_gpu;
    NetworkMetrics m_network;
    QList<DiskMetrics> m_disks;
    TemperatureMetrics m_temperatures;
};

// One point of a chart series.
class MetricsDataPoint {
public:
    MetricsDataPoint() = default;
    MetricsDataPoint(DateTime timestamp, double value, std::optional<QString> label = std::nullopt)
        : m_timestamp(timestamp), m_value(value), m_label(std::move(label))
    {
    }

    const DateTime& timestamp() const { return m_timestamp; }
    double value() const { return m_value; }
    const std::optional<QString>& label() const { return m_label; }

    KORVANE_RECORD_OPERATIONS(MetricsDataPoint)

    static constexpr const char* typeName = "MetricsDataPoint";
    static constexpr auto fields()
    {
        using R = MetricsDataPoint;
        return std::make_tuple(record::field("timestamp", &R::m_timestamp), record::field("value", &R::m_value),
                               record::field("label", &R::m_label));
    }

private:
    DateTime m_timestamp;
    double m_value = 0;
    std::optional<QString> m_label;
};

// The metric history of a time range: six series in the server's order.
class MetricsHistory {
public:
    MetricsHistory() = default;
    MetricsHistory(QList<MetricsDataPoint> cpuUsage, QList<MetricsDataPoint> memoryUsage,
                   QList<MetricsDataPoint> gpuUsage, QList<MetricsDataPoint> temperatures,
                   QList<MetricsDataPoint> networkRx, QList<MetricsDataPoint> networkTx)
        : m_cpuUsage(std::move(cpuUsage)), m_memoryUsage(std::move(memoryUsage)), m_gpuUsage(std::move(gpuUsage)),
          m_temperatures(std::move(temperatures)), m_networkRx(std::move(networkRx)), m_networkTx(std::move(networkTx))
    {
    }

    const QList<MetricsDataPoint>& cpuUsage() const { return m_cpuUsage; }
    const QList<MetricsDataPoint>& memoryUsage() const { return m_memoryUsage; }
    const QList<MetricsDataPoint>& gpuUsage() const { return m_gpuUsage; }
    const QList<MetricsDataPoint>& temperatures() const { return m_temperatures; }
    const QList<MetricsDataPoint>& networkRx() const { return m_networkRx; }
    const QList<MetricsDataPoint>& networkTx() const { return m_networkTx; }

    KORVANE_RECORD_OPERATIONS(MetricsHistory)

    static constexpr const char* typeName = "MetricsHistory";
    static constexpr auto fields()
    {
        using R = MetricsHistory;
        return std::make_tuple(
            record::field("cpuUsage", &R::m_cpuUsage), record::field("memoryUsage", &R::m_memoryUsage),
            record::field("gpuUsage", &R::m_gpuUsage), record::field("temperatures", &R::m_temperatures),
            record::field("networkRx", &R::m_networkRx), record::field("networkTx", &R::m_networkTx));
    }

private:
    QList<MetricsDataPoint> m_cpuUsage;
    QList<MetricsDataPoint> m_memoryUsage;
    QList<MetricsDataPoint> m_gpuUsage;
    QList<MetricsDataPoint> m_temperatures;
    QList<MetricsDataPoint> m_networkRx;
    QList<MetricsDataPoint> m_networkTx;
};

} // namespace korvane

KORVANE_RECORD_STD_HASH(korvane::RealMap)
KORVANE_RECORD_STD_HASH(korvane::CoreMetrics)
KORVANE_RECORD_STD_HASH(korvane::CpuMetrics)
KORVANE_RECORD_STD_HASH(korvane::MemoryMetrics)
KORVANE_RECORD_STD_HASH(korvane::GpuMetrics)
KORVANE_RECORD_STD_HASH(korvane::NetworkMetrics)
KORVANE_RECORD_STD_HASH(korvane::DiskMetrics)
KORVANE_RECORD_STD_HASH(korvane::TemperatureMetrics)
KORVANE_RECORD_STD_HASH(korvane::HardwareMetrics)
KORVANE_RECORD_STD_HASH(korvane::MetricsDataPoint)
KORVANE_RECORD_STD_HASH(korvane::MetricsHistory)

Q_DECLARE_METATYPE(korvane::HardwareMetrics)
Q_DECLARE_METATYPE(korvane::MetricsHistory)
