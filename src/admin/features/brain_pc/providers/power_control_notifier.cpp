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
    return _runPowerCommand(PowerCommand::Shutdown);
}

QCoro::Task<> PowerControlNotifier::reboot()
{
    return _runPowerCommand(PowerCommand::Reboot);
}

QCoro::Task<> PowerControlNotifier::wakeUp()
{
    return _runPowerCommand(PowerCommand::WakeUp);
}

QCoro::Task<> PowerControlNotifier::_runPowerCommand(PowerCommand command)
{
    // The provider may discard this notifier while the command runs; keep it alive until the end.
    auto self = shared_from_this();
    if (!m_connector) {
        setState(failure("Brain PC connector not ready"));
        co_return;
    }
    m_running = command; // before the state: its watchers read it
    setState(PowerState::loading());
    const BrainPCConnector connector = *m_connector;
    bool sent = true;
    try {
        // No co_await inside a conditional expression: GCC 12 mishandles the temporaries there.
        if (command == PowerCommand::Shutdown)
            co_await connector.shutdownBrainPC();
        else if (command == PowerCommand::Reboot)
            co_await connector.rebootBrainPC();
        else
            sent = co_await connector.wakeUpBrainPC();
    } catch (...) {
        setState(PowerState::error(std::current_exception()));
        co_return;
    }
    if (!sent)
        setState(failure("Failed to send WoL packet"));
    else if (command == PowerCommand::Shutdown)
        setState(PowerState::data(QStringLiteral("Brain PC shutting down...")));
    else if (command == PowerCommand::Reboot)
        setState(PowerState::data(QStringLiteral("Brain PC rebooting...")));
    else
        setState(PowerState::data(QStringLiteral("Wake-on-LAN magic packet sent! Brain PC starting...")));
}

QString PowerControlNotifier::runningAction() const
{
    if (!state().isLoading())
        return {};
    switch (m_running) {
    case PowerCommand::Shutdown:
        return QStringLiteral("Shutdown in progress...");
    case PowerCommand::Reboot:
        return QStringLiteral("Reboot in progress...");
    case PowerCommand::WakeUp:
        return QStringLiteral("Wake-up in progress...");
    }
    return {};
}

void PowerControlNotifier::clearMessage()
{
    setState(PowerState::data(std::nullopt));
}

} // namespace korvane
