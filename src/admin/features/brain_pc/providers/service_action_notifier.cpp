#include "admin/features/brain_pc/providers/service_action_notifier.h"

namespace korvane {

namespace {
using ActionState = state::AsyncValue<std::optional<ServiceActionResult>>;
}

ServiceActionNotifier::ServiceActionNotifier(std::shared_ptr<BrainApiService> service)
    : StateNotifier(ActionState::data(std::nullopt)), m_service(std::move(service))
{
}

QCoro::Task<> ServiceActionNotifier::startService(QString name)
{
    return _run(Action::start, std::move(name));
}

QCoro::Task<> ServiceActionNotifier::stopService(QString name)
{
    return _run(Action::stop, std::move(name));
}

QCoro::Task<> ServiceActionNotifier::restartService(QString name)
{
    return _run(Action::restart, std::move(name));
}

QCoro::Task<> ServiceActionNotifier::_run(Action action, QString name)
{
    auto self = shared_from_this();
    setState(ActionState::loading());
    ActionState next;
    try {
        switch (action) {
        case Action::start:
            next = ActionState::data(co_await m_service->startService(name));
            break;
        case Action::stop:
            next = ActionState::data(co_await m_service->stopService(name));
            break;
        case Action::restart:
            next = ActionState::data(co_await m_service->restartService(name));
            break;
        }
    } catch (...) {
        next = ActionState::error(std::current_exception());
    }
    setState(std::move(next));
}

} // namespace korvane
