#include "admin/features/brain_pc/providers/brain_pc_providers.h"

#include "core/foundation/errors.h"

#include <QObject>

namespace korvane::brain_pc_detail {

std::shared_ptr<BrainApiService> makeService(state::Ref& ref)
{
    // deleteLater: the last owner may be a request coroutine resumed from the service's own reply.
    std::shared_ptr<BrainApiService> service(new BrainApiService(), [](BrainApiService* s) { s->deleteLater(); });
    ref.onDispose([service] { service->dispose(); });
    return service;
}

void forwardConnectionStates(state::Ref& ref, const state::StreamSink<BrainConnectionState>& sink)
{
    auto service = ref.watch(brainApiServiceProvider);
    const auto connection = QObject::connect(service.get(), &BrainApiService::connectionStateChanged, service.get(),
                                             [sink](BrainConnectionState state) { sink.add(state); });
    ref.onDispose([connection] { QObject::disconnect(connection); });
}

void forwardMetrics(state::Ref& ref, const state::StreamSink<HardwareMetrics>& sink)
{
    auto service = ref.watch(brainApiServiceProvider);
    service->connect();
    const auto connection = QObject::connect(service.get(), &BrainApiService::metricsReceived, service.get(),
                                             [sink](const HardwareMetrics& metrics) { sink.add(metrics); });
    ref.onDispose([connection] { QObject::disconnect(connection); });
}

std::shared_ptr<PowerControlNotifier> makePowerControl(state::Ref& ref)
{
    const auto connector = ref.watch(brainPCConnectorProvider);
    if (const BrainPCConnector* loaded = connector.valueOrNull())
        return std::make_shared<PowerControlNotifier>(*loaded);
    return std::make_shared<PowerControlNotifier>(std::nullopt);
}

QStringList readLogLines(const Json& answer)
{
    auto it = answer.find("logs");
    if (it == answer.end() || !it->is_array())
        throw TypeError(QStringLiteral("\"logs\" must be a list"));
    QStringList lines;
    lines.reserve(qsizetype(it->size()));
    for (const Json& line : *it) {
        if (!line.is_string())
            throw TypeError(QStringLiteral("a log line must be a string"));
        lines.append(QString::fromStdString(line.get<std::string>()));
    }
    return lines;
}

} // namespace korvane::brain_pc_detail
