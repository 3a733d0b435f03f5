#pragma once

#include "admin/brain_pc/brain_pc_connector.h"
#include "core/state/async_value.h"
#include "core/state/state_notifier.h"

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

namespace korvane {

// Carries the page's power buttons: the last power message, or the last failure. Without a
// connector (still loading, or the configuration could not be read) every operation fails with
// "Brain PC connector not ready".
class PowerControlNotifier : public state::StateNotifier<state::AsyncValue<std::optional<QString>>>,
                             public std::enable_shared_from_this<PowerControlNotifier> {
public:
    explicit PowerControlNotifier(std::optional<BrainPCConnector> connector);

    const std::optional<BrainPCConnector>& connector() const { return m_connector; }

    QCoro::Task<> shutdown();
    QCoro::Task<> reboot();
    QCoro::Task<> wakeUp();
    void clearMessage();

    // While the state is loading: what runs ("Reboot in progress...", "Shutdown in progress...",
    // "Wake-up in progress..."); empty otherwise.
    QString runningAction() const;

private:
    enum class PowerCommand { Shutdown, Reboot, WakeUp };
    QCoro::Task<> _runPowerCommand(PowerCommand command);

    std::optional<BrainPCConnector> m_connector;
    PowerCommand m_running = PowerCommand::Reboot; // the last one started
};

} // namespace korvane
