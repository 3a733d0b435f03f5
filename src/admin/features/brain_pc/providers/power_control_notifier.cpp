#include "admin/features/brain_pc/providers/power_control_notifier.h"

#include "core/foundation/errors.h"

namespace korvane {

namespace {

using PowerState = state::AsyncValue<std::optional<QString>>;

// These failures are their own text, without the "Exception: " of plain errors.
PowerState failure(const char* text)
{
    return PowerState::error(std::make_exception_ptr(Error(QString::fromLatin1(text))));
}

} // namespace

PowerControlNotifier::PowerControlNotifier(std::optional<BrainPCConnector> connector)
    : StateNotifier(PowerState::data(std::nullopt)), m_connector(std::move(connector))
{
}

QCoro::Task<> PowerControlNotifier::shutdown()
{
    return _runPowerCommand(false);
}

QCoro::Task<> PowerControlNotifier::reboot()
{
    return _runPowerCommand(true);
}

QCoro::Task<> PowerControlNotifier::_runPowerCommand(bool reboot)
{
    // The provider may discard this notifier while the command runs; keep it alive until the end.
    auto self = shared_from_this();
    if (!m_connector) {
        setState(failure("Brain PC connector not ready"));
        co_return;
    }
    setState(PowerState::loading());
    const BrainPCConnector connector = *m_connector;
    try {
        if (reboot)
            co_await connector.rebootBrainPC();
        else
            co_await connector.shutdownBrainPC();
    } catch (...) {
        setState(PowerState::error(std::current_exception()));
        co_return;
    }
    setState(PowerState::data(reboot ? QStringLiteral("Brain PC rebooting...")
                                     : QStringLiteral("Brain PC shutting down...")));
}

QCoro::Task<> PowerControlNotifier::wakeUp()
{
    auto self = shared_from_this();
    if (!m_connector) {
        setState(failure("Brain PC connector not ready"));
        co_return;
    }
    setState(PowerState::loading());
    const BrainPCConnector connector = *m_connector;
    bool sent = false;
    try {
        sent = co_await connector.wakeUpBrainPC();
    } catch (...) {
        setState(PowerState::error(std::current_exception()));
        co_return;
    }
    if (sent)
        setState(PowerState::data(QStringLiteral("Wake-on-LAN magic packet sent! Brain PC starting...")));
    else
        setState(failure("Failed to send WoL packet"));
}

void PowerControlNotifier::clearMessage()
{
    setState(PowerState::data(std::nullopt));
}

} // namespace korvane
