#include "admin/features/brain_pc/providers/docker_containers_notifier.h"

#include "core/foundation/errors.h"

namespace korvane {

namespace {

using ContainersState = state::AsyncValue<QList<DockerContainer>>;

QList<DockerContainer> readContainers(const Json& answer)
{
    auto it = answer.find("containers");
    if (it == answer.end() || !it->is_array())
        throw TypeError(QStringLiteral("\"containers\" must be a list"));
    QList<DockerContainer> containers;
    containers.reserve(qsizetype(it->size()));
    for (const Json& element : *it) {
        if (!element.is_object())
            throw TypeError(QStringLiteral("a container must be a JSON object"));
        containers.append(DockerContainer::fromJson(element));
    }
    return containers;
}

} // namespace

DockerContainersNotifier::DockerContainersNotifier(Token, std::shared_ptr<BrainApiService> service)
    : StateNotifier(ContainersState::loading()), m_service(std::move(service))
{
}

std::shared_ptr<DockerContainersNotifier> DockerContainersNotifier::create(std::shared_ptr<BrainApiService> service)
{
    auto notifier = std::make_shared<DockerContainersNotifier>(Token{}, std::move(service));
    notifier->_loadContainers();
    return notifier;
}

QCoro::Task<> DockerContainersNotifier::_loadContainers()
{
    auto self = shared_from_this();
    setState(ContainersState::loading());
    ContainersState next;
    try {
        const Json answer = co_await m_service->getDockerContainers();
        next = ContainersState::data(readContainers(answer));
    } catch (...) {
        next = ContainersState::error(std::current_exception());
    }
    setState(std::move(next));
}

QCoro::Task<> DockerContainersNotifier::controlContainer(QString id, QString action)
{
    auto self = shared_from_this();
    co_await m_service->controlDockerContainer(std::move(id), std::move(action));
}

} // namespace korvane
