#pragma once

#include "admin/brain_pc/service_status.h"
#include "admin/services/brain_api_service.h"
#include "core/state/async_value.h"
#include "core/state/state_notifier.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <memory>

namespace korvane {

// The Docker tab's container list. A notifier loads the list once, right after it is made;
// the tab reloads by invalidating the provider, which makes a new notifier.
class DockerContainersNotifier : public state::StateNotifier<state::AsyncValue<QList<DockerContainer>>>,
                                 public std::enable_shared_from_this<DockerContainersNotifier> {
public:
    // A new notifier that has started loading.
    static std::shared_ptr<DockerContainersNotifier> create(std::shared_ptr<BrainApiService> service);

    // Sends the container action ("start" or "stop"); the state is left alone and a failure reaches
    // the caller.
    QCoro::Task<> controlContainer(QString id, QString action);

private:
    struct Token {};

public:
    DockerContainersNotifier(Token, std::shared_ptr<BrainApiService> service);

private:
    QCoro::Task<> _loadContainers();

    std::shared_ptr<BrainApiService> m_service;
};

} // namespace korvane
