#include "admin/brain_pc/hardware_metrics.h"

#include "admin/brain_pc/record_codec.h"

namespace korvane {

namespace record {

void throwKind(const char* record, const char* key, const char* expected, const Json& got)
{
    QString where = QLatin1String(record);
    if (*key)
        where += QLatin1Char('.') + QLatin1String(key);
    throw TypeError(QStringLiteral("%1: expected %2, got %3").arg(where, QLatin1String(expected), jsonKindName(got)));
}

template <> struct ValueCodec<RealMap> {
    static RealMap read(const Json& v, const char* record, const char* key)
    {
        if (!v.is_object())
            throwKind(record, key, "an object", v);
        QList<RealMap::Entry> entries;
        entries.reserve(qsizetype(v.size()));
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (!it->is_number())
                throwKind(record, key, "number values", *it);
            entries.append({QString::fromStdString(it.key()), ValueCodec<double>::read(*it, record, key)});
        }
        return RealMap(entries);
    }
    static Json write(const RealMap& m)
    {
        Json out = Json::object();
        for (const auto& [k, value] : m)
            out[k.toStdString()] = value;
        return out;
    }
    static bool equal(const RealMap& a, const RealMap& b) { return a == b; }
    static std::size_t hash(const RealMap& m) { return m.hash(); }
    static QString text(const RealMap& m)
    {
        QString out = QStringLiteral("{");
        bool first = true;
        for (const auto& [k, value] : m) {
            if (!first)
                out += QStringLiteral(", ");
            first = false;
            out += k + QStringLiteral(": ") + formatDouble(value);
        }
        return out + QLatin1Char('}');
    }
};

} // namespace record

RealMap::RealMap(std::initializer_list<Entry> entries)
{
    for (const auto& [k, v] : entries)
        insert(k, v);
}

RealMap::RealMap(const QList<Entry>& entries)
{
    m_entries.reserve(entries.size());
    for (const auto& [k, v] : entries)
        insert(k, v);
}

void RealMap::insert(const QString& key, double value)
{
    for (auto& e : m_entries)
        if (e.first == key) {
            e.second = value;
            return;
        }
    m_entries.append({key, value});
}

bool RealMap::contains(const QString& key) const
{
    return value(key).has_value();
}

std::optional<double> RealMap::value(const QString& key) const
{
    for (const auto& e : m_entries)
        if (e.first == key)
            return e.second;
    return std::nullopt;
}

QStringList RealMap::keys() const
{
    QStringList out;
    out.reserve(m_entries.size());
    for (const auto& e : m_entries)
        out << e.first;
    return out;
}

bool RealMap::operator==(const RealMap& other) const
{
    if (size() != other.size())
        return false;
    for (const auto& [k, v] : m_entries) {
        const auto o = other.value(k);
        if (!o || !record::ValueCodec<double>::equal(v, *o))
            return false;
    }
    return true;
}

std::size_t RealMap::hash() const
{
    // Order-independent: a sum of the pairs' hashes.
    std::size_t h = std::size_t(size());
    for (const auto& [k, v] : m_entries)
        h += record::combine(qHash(k), record::ValueCodec<double>::hash(v));
    return h;
}

KORVANE_DEFINE_RECORD_OPERATIONS(CoreMetrics)
KORVANE_DEFINE_RECORD_OPERATIONS(CpuMetrics)
KORVANE_DEFINE_RECORD_OPERATIONS(MemoryMetrics)
KORVANE_DEFINE_RECORD_OPERATIONS(GpuMetrics)
KORVANE_DEFINE_RECORD_OPERATIONS(NetworkMetrics)
KORVANE_DEFINE_RECORD_OPERATIONS(DiskMetrics)
KORVANE_DEFINE_RECORD_OPERATIONS(TemperatureMetrics)
KORVANE_DEFINE_RECORD_OPERATIONS(HardwareMetrics)
KORVANE_DEFINE_RECORD_OPERATIONS(MetricsDataPoint)
KORVANE_DEFINE_RECORD_OPERATIONS(MetricsHistory)

} // namespace korvane
