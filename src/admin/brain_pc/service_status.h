#pragma once

#include "core/foundation/date_time.h"
#include "core/foundation/json.h"
#include "admin/brain_pc/record_field.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace korvane {

// The state of one service on the Brain PC, in the server's order of words.
enum class ServiceState { running, stopped, starting, stopping, error, unknown };

// "running", "stopped", ...: the JSON word, also the value's name.
QString serviceStateWord(ServiceState state);
// "ServiceState.running"
QString toString(ServiceState state);
// Exact, case-sensitive match of the JSON word. A missing or null value, or any other word, throws
// ArgumentError ("A value must be provided. ..." / "`x` is not one of the supported values: ...");
// a value that is not a string throws TypeError.
ServiceState serviceStateFromJson(const Json& value);
// The six JSON words in order.
const QStringList& serviceStateWords();

// One service as the server reports it.
class ServiceStatus {
public:
    ServiceStatus() = default;
    ServiceStatus(QString name, QString displayName, ServiceState state, DateTime lastChecked,
                  std::optional<QString> errorMessage = std::nullopt, std::optional<std::int64_t> pid = std::nullopt,
                  std::optional<QString> uptime = std::nullopt, std::optional<double> cpuPercent = std::nullopt,
                  std::optional<double> memoryMb = std::nullopt)
        : m_name(std::move(name)), m_displayName(std::move(displayName)), m_state(state), m_lastChecked(lastChecked),
          m_errorMessage(std::move(errorMessage)), m_pid(pid), m_uptime(std::move(uptime)), m_cpuPercent(cpuPercent),
          m_memoryMb(memoryMb)
    {
    }

    const QString& name() const { return m_name; }
    const QString& displayName() const { return m_displayName; }
    ServiceState state() const { return m_state; }
    const DateTime& lastChecked() const { return m_lastChecked; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    std::optional<std::int64_t> pid() const { return m_pid; }
    const std::optional<QString>& uptime() const { return m_uptime; }
    std::optional<double> cpuPercent() const { return m_cpuPercent; }
    std::optional<double> memoryMb() const { return m_memoryMb; }

    KORVANE_RECORD_OPERATIONS(ServiceStatus)

    static constexpr const char* typeName = "ServiceStatus";
    static constexpr auto fields()
    {
        using R = ServiceStatus;
        return std::make_tuple(record::field("name", &R::m_name), record::field("displayName", &R::m_displayName),
                               record::field("state", &R::m_state), record::field("lastChecked", &R::m_lastChecked),
                               record::field("errorMessage", &R::m_errorMessage), record::field("pid", &R::m_pid),
                               record::field("uptime", &R::m_uptime), record::field("cpuPercent", &R::m_cpuPercent),
                               record::field("memoryMb", &R::m_memoryMb));
    }

private:
    QString m_name;
    QString m_displayName;
    ServiceState m_state = ServiceState::unknown;
    DateTime m_lastChecked;
    std::optional<QString> m_errorMessage;
    std::optional<std::int64_t> m_pid;
    std::optional<QString> m_uptime;
    std::optional<double> m_cpuPercent;
    std::optional<double> m_memoryMb;
};

// The answer of the service list.
class ServiceListResponse {
public:
    ServiceListResponse() = default;
    ServiceListResponse(QList<ServiceStatus> services, DateTime timestamp)
        : m_services(std::move(services)), m_timestamp(timestamp)
    {
    }

    const QList<ServiceStatus>& services() const { return m_services; }
    const DateTime& timestamp() const { return m_timestamp; }

    KORVANE_RECORD_OPERATIONS(ServiceListResponse)

    static constexpr const char* typeName = "ServiceListResponse";
    static constexpr auto fields()
    {
        using R = ServiceListResponse;
        return std::make_tuple(record::field("services", &R::m_services), record::field("timestamp", &R::m_timestamp));
    }

private:
    QList<ServiceStatus> m_services;
    DateTime m_timestamp;
};

// The answer to a start, stop or restart.
class ServiceActionResult {
public:
    ServiceActionResult() = default;
    ServiceActionResult(bool success, QString serviceName, QString action,
                        std::optional<QString> message = std::nullopt,
                        std::optional<ServiceStatus> newStatus = std::nullopt)
        : m_success(success), m_serviceName(std::move(serviceName)), m_action(std::move(action)),
          m_message(std::move(message)), m_newStatus(std::move(newStatus))
    {
    }

    bool success() const { return m_success; }
    const QString& serviceName() const { return m_serviceName; }
    const QString& action() const { return m_action; }
    const std::optional<QString>& message() const { return m_message; }
    const std::optional<ServiceStatus>& newStatus() const { return m_newStatus; }

    KORVANE_RECORD_OPERATIONS(ServiceActionResult)

    static constexpr const char* typeName = "ServiceActionResult";
    static constexpr auto fields()
    {
        using R = ServiceActionResult;
        return std::make_tuple(record::field("success", &R::m_success), record::field("serviceName", &R::m_serviceName),
                               record::field("action", &R::m_action), record::field("message", &R::m_message),
                               record::field("newStatus", &R::m_newStatus));
    }

private:
    bool m_success = false;
    QString m_serviceName;
    QString m_action;
    std::optional<QString> m_message;
    std::optional<ServiceStatus> m_newStatus;
};

// One container as the container list reports it. Read only; not compared or written.
class DockerContainer {
public:
    DockerContainer() = default;
    DockerContainer(QString id, QString name, QString image, QString state, QString status)
        : m_id(std::move(id)), m_name(std::move(name)), m_image(std::move(image)), m_state(std::move(state)),
          m_status(std::move(status))
    {
    }

    const QString& id() const { return m_id; }
    const QString& name() const { return m_name; }
    const QString& image() const { return m_image; }
    const QString& state() const { return m_state; }
    const QString& status() const { return m_status; }

    // Each of the five keys must hold a JSON string; throws TypeError otherwise.
    static DockerContainer fromJson(const Json& json);

private:
    QString m_id;
    QString m_name;
    QString m_image;
    QString m_state;
    QString m_status;
};

} // namespace korvane

template <> struct std::hash<korvane::ServiceState> {
    std::size_t operator()(korvane::ServiceState s) const { return std::hash<int>()(int(s)); }
};
KORVANE_RECORD_STD_HASH(korvane::ServiceStatus)
KORVANE_RECORD_STD_HASH(korvane::ServiceListResponse)
KORVANE_RECORD_STD_HASH(korvane::ServiceActionResult)

Q_DECLARE_METATYPE(korvane::ServiceListResponse)
Q_DECLARE_METATYPE(korvane::ServiceActionResult)
Q_DECLARE_METATYPE(korvane::DockerContainer)
