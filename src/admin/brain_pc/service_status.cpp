#include "admin/brain_pc/service_status.h"

#include "admin/brain_pc/record_codec.h"

namespace korvane {

const QStringList& serviceStateWords()
{
    static const QStringList words{QStringLiteral("running"),  QStringLiteral("stopped"), QStringLiteral("starting"),
                                   QStringLiteral("stopping"), QStringLiteral("error"),   QStringLiteral("unknown")};
    return words;
}

QString serviceStateWord(ServiceState state)
{
    return serviceStateWords().value(int(state));
}

QString toString(ServiceState state)
{
    return QStringLiteral("ServiceState.") + serviceStateWord(state);
}

ServiceState serviceStateFromJson(const Json& value)
{
    const QString supported = serviceStateWords().join(QStringLiteral(", "));
    if (value.is_null())
        throw ArgumentError(QStringLiteral("A value must be provided. Supported values: ") + supported);
    // A value of another kind is a type error like any other field's; only an unlisted word is an
    // argument error.
    if (!value.is_string())
        record::throwKind("ServiceStatus", "state", "a string", value);
    const QString word = QString::fromStdString(value.get<std::string>());
    const auto i = serviceStateWords().indexOf(word);
    if (i >= 0)
        return ServiceState(i);
    throw ArgumentError(QLatin1Char('`') + word + QStringLiteral("` is not one of the supported values: ") + supported);
}

namespace record {

template <> struct ValueCodec<ServiceState> {
    static ServiceState read(const Json& v, const char*, const char*) { return serviceStateFromJson(v); }
    static ServiceState readAbsent() { return serviceStateFromJson(Json(nullptr)); }
    static Json write(ServiceState s) { return serviceStateWord(s).toStdString(); }
    static bool equal(ServiceState a, ServiceState b) { return a == b; }
    static std::size_t hash(ServiceState s) { return std::hash<int>()(int(s)); }
    static QString text(ServiceState s) { return toString(s); }
};

} // namespace record

KORVANE_DEFINE_RECORD_OPERATIONS(ServiceStatus)
KORVANE_DEFINE_RECORD_OPERATIONS(ServiceListResponse)
KORVANE_DEFINE_RECORD_OPERATIONS(ServiceActionResult)

DockerContainer DockerContainer::fromJson(const Json& json)
{
    using record::ValueCodec;
    if (!json.is_object())
        record::throwKind("DockerContainer", "", "an object", json);
    auto text = [&](const char* key) {
        const auto it = json.find(key);
        if (it == json.end())
            throw TypeError(QStringLiteral("DockerContainer.%1: required key is missing").arg(QLatin1String(key)));
        return ValueCodec<QString>::read(*it, "DockerContainer", key);
    };
    DockerContainer c;
    c.m_id = text("id");
    c.m_name = text("name");
    c.m_image = text("image");
    c.m_state = text("state");
    c.m_status = text("status");
    return c;
}

} // namespace korvane
