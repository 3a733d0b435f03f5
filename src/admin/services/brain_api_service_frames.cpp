// The conversion of a Brain PC metrics frame into the JSON form of a HardwareMetrics record.
#include "admin/services/brain_api_service.h"

#include "core/foundation/errors.h"
#include "admin/services/brain_api_service_internal.h"

namespace korvane {

namespace {

constexpr double kGiB = 1073741824.0;
constexpr double kMebibit = 1048576.0;

[[noreturn]] void frameKindError(const char* where, const char* expected, const Json& got)
{
    throw TypeError(QStringLiteral("frame member %1: expected %2, got %3")
                        .arg(QLatin1String(where), QLatin1String(expected), jsonKindName(got)));
}

const Json& emptyObject()
{
    static const Json empty = Json::object();
    return empty;
}
const Json& emptyArray()
{
    static const Json empty = Json::array();
    return empty;
}

// A member holding an object: missing or null reads as an object without members.
const Json& objectMember(const Json& parent, const char* key)
{
    const auto it = parent.find(key);
    if (it == parent.end() || it->is_null())
        return emptyObject();
    if (!it->is_object())
        frameKindError(key, "an object", *it);
    return *it;
}

const Json& arrayMember(const Json& parent, const char* key)
{
    const auto it = parent.find(key);
    if (it == parent.end() || it->is_null())
        return emptyArray();
    if (!it->is_array())
        frameKindError(key, "an array", *it);
    return *it;
}

// A missing or null number counts as 0.
double _toDouble(const Json& value, const char* where)
{
    // Unsigned first: is_number_integer() also holds for 2^63 and above, which would wrap.
    if (value.is_number_float())
        return value.get<double>();
    if (value.is_number_unsigned())
        return double(value.get<std::uint64_t>());
    if (value.is_number_integer())
        return double(value.get<std::int64_t>());
    if (value.is_null())
        return 0.0;
    frameKindError(where, "a number", value);
}

double numberMember(const Json& parent, const char* key)
{
    const auto it = parent.find(key);
    return it == parent.end() ? 0.0 : _toDouble(*it, key);
}

// A text member copied as it is (the record reader checks its kind), or the fallback.
Json textMember(const Json& parent, const char* key, const char* fallback)
{
    const auto it = parent.find(key);
    if (it == parent.end() || it->is_null())
        return fallback;
    return *it;
}
Json textMember(const Json& parent, const char* key, const QString& fallback)
{
    const auto it = parent.find(key);
    if (it == parent.end() || it->is_null())
        return fallback.toStdString();
    return *it;
}

// A JSON object filled in field order, without a key look-up per member.
class ObjectBuilder {
public:
    explicit ObjectBuilder(std::size_t size) : m_json(Json::value_t::object)
    {
        m_object = m_json.get_ptr<Json::object_t*>();
        m_object->reserve(size);
    }
    template <class V> ObjectBuilder& add(const char* key, V&& value)
    {
        m_object->emplace_back(key, Json(std::forward<V>(value)));
        return *this;
    }
    Json take() { return std::move(m_json); }

private:
    Json m_json;
    Json::object_t* m_object;
};

class ArrayBuilder {
public:
    explicit ArrayBuilder(std::size_t size) : m_json(Json::value_t::array)
    {
        m_array = m_json.get_ptr<Json::array_t*>();
        m_array->reserve(size);
    }
    template <class V> void add(V&& value) { m_array->emplace_back(std::forward<V>(value)); }
    Json take() { return std::move(m_json); }

private:
    Json m_json;
    Json::array_t* m_array;
};

// The frame's time in the record's ISO-8601 form. A text without a zone is read as if it were
// UTC and written without the Z: its wall-clock fields come back as they were, without two
// trips through the local time zone (each costs a look-up of the zone file), and the record
// reader takes the result as local time: the same instant as the frame's own text.
std::string normalisedTimestamp(const std::string& text)
{
    const QString value = QString::fromUtf8(text.data(), qsizetype(text.size()));
    // Only a text that ends in a digit can lack a zone; anything else (a trailing blank among
    // them) must not be mended by the added Z and goes to the reader as it is.
    const bool mayLackZone = !text.empty() && text.back() >= '0' && text.back() <= '9';
    if (const auto asUtc = mayLackZone ? DateTime::tryParse(value + QLatin1Char('Z')) : std::nullopt) {
        QString written = asUtc->toIso8601String();
        written.chop(1);
        return written.toStdString();
    }
    return DateTime::parse(value).toIso8601String().toStdString();
}

} // namespace

Json BrainApiService::_convertBrainApiToAppFormat(const Json& frame, const QString& host)
{
    if (!frame.is_object())
        frameKindError("(frame)", "an object", frame);
    const Json& cpu = objectMember(frame, "cpu");
    const Json& ram = objectMember(frame, "ram");
    const Json& gpu = objectMember(frame, "gpu");
    const Json& network = objectMember(frame, "network");
    const Json& disk = arrayMember(frame, "disk");
    const Json& temps = objectMember(frame, "temps");

    ObjectBuilder out(7);

    const auto ts = frame.find("timestamp");
    if (ts == frame.end() || ts->is_null()) {
        out.add("timestamp", DateTime::now().toIso8601String().toStdString());
    } else {
        if (!ts->is_string())
            frameKindError("timestamp", "a string", *ts);
        out.add("timestamp", normalisedTimestamp(ts->get_ref<const std::string&>()));
    }

    const Json& cores = arrayMember(cpu, "cores");
    ArrayBuilder coreList(cores.size());
    std::int64_t index = 0;
    for (const auto& core : cores)
        coreList.add(ObjectBuilder(4)
                         .add("coreId", index++)
                         .add("usagePercent", _toDouble(core, "cpu.cores"))
                         .add("temperature", 0.0)
                         .add("frequency", 3600.0)
                         .take());
    const auto coreCount = std::int64_t(cores.size());
    out.add("cpu", ObjectBuilder(6)
                       .add("usagePercent", numberMember(cpu, "usage"))
                       .add("temperature", numberMember(cpu, "temp"))
                       .add("cores", coreList.take())
                       .add("model", "AMD Ryzen 7 5700X")
                       .add("coreCount", coreCount)
                       .add("threadCount", coreCount)
                       .take());

    const double usedGb = numberMember(ram, "used") / kGiB;
    const double totalGb = numberMember(ram, "total") / kGiB;
    out.add("memory", ObjectBuilder(4)
                          .add("usedGb", usedGb)
                          .add("totalGb", totalGb)
                          .add("usagePercent", numberMember(ram, "percent"))
                          .add("availableGb", totalGb - usedGb)
                          .take());

    const double vramUsed = numberMember(gpu, "vram_used") / kGiB;
    const double vramTotal = numberMember(gpu, "vram_total") / kGiB;
    out.add("gpu", ObjectBuilder(7)
                       .add("usagePercent", numberMember(gpu, "usage"))
                       .add("temperature", numberMember(gpu, "temp"))
                       .add("vramUsedGb", vramUsed)
                       .add("vramTotalGb", vramTotal)
                       .add("vramUsagePercent", vramTotal > 0 ? vramUsed / vramTotal * 100 : 0.0)
                       .add("model", "NVIDIA Titan V")
                       .add("powerWatts", numberMember(gpu, "power_watts"))
                       .take());

    out.add("network", ObjectBuilder(6)
                           .add("rxMbps", numberMember(network, "rx_bytes_sec") * 8 / kMebibit)
                           .add("txMbps", numberMember(network, "tx_bytes_sec") * 8 / kMebibit)
                           .add("interfaceName", textMember(network, "interface", "unknown"))
                           .add("ipAddress", textMember(network, "ip", host))
                           .add("rxPackets", 0)
                           .add("txPackets", 0)
                           .take());

    ArrayBuilder disks(disk.size());
    for (const auto& d : disk) {
        if (!d.is_object())
            frameKindError("disk", "object elements", d);
        Json name = textMember(d, "name", "unknown");
        Json mountPoint = name;
        disks.add(ObjectBuilder(9)
                      .add("name", std::move(name))
                      .add("mountPoint", std::move(mountPoint))
                      .add("usedGb", numberMember(d, "used") / kGiB)
                      .add("totalGb", numberMember(d, "total") / kGiB)
                      .add("usagePercent", numberMember(d, "percent"))
                      .add("temperature", numberMember(d, "temp"))
                      .add("fsType", "ext4")
                      .add("readMbps", 0.0)
                      .add("writeMbps", 0.0)
                      .take());
    }
    out.add("disks", disks.take());

    const Json& cpuCores = arrayMember(temps, "cpu_cores");
    ArrayBuilder coreTemps(cpuCores.size());
    for (const auto& t : cpuCores)
        coreTemps.add(_toDouble(t, "temps.cpu_cores"));
    out.add("temperatures", ObjectBuilder(5)
                                .add("cpuTemp", numberMember(cpu, "temp"))
                                .add("gpuTemp", numberMember(gpu, "temp"))
                                .add("motherboardTemp", numberMember(temps, "motherboard"))
                                .add("cpuCoreTemps", coreTemps.take())
                                .add("diskTemps", Json::object())
                                .take());
    return out.take();
}

} // namespace korvane
