#pragma once

#include "admin/brain_pc/service_status.h"
#include "admin/services/brain_api_service.h"
#include "core/state/async_value.h"
#include "core/state/state_notifier.h"

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

namespace korvane {

// The result of the last service action, shared by every service card; empty until the first.
class ServiceActionNotifier : public state::StateNotifier<state::AsyncValue<std::optional<ServiceActionResult>>>,
                              public std::enable_shared_from_this<ServiceActionNotifier> {
public:
    explicit ServiceActionNotifier(std::shared_ptr<BrainApiService> service);

    QCoro::Task<> startService(QString name);
    QCoro::Task<> stopService(QString name);
    QCoro::Task<> restartService(QString name);

private:
    enum class Action { start, stop, restart };
    QCoro::Task<> _run(Action action, QString name);

    std::shared_ptr<BrainApiService> m_service;
};

} // namespace korvane
