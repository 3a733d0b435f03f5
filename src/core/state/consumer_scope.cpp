#include "core/state/consumer_scope.h"

#include <QMetaObject>

namespace korvane::state {

ConsumerScope::ConsumerScope(ProviderContainer& container, QObject* context, std::function<void()> rebuild)
    : m_container(container), m_context(context), m_rebuild(std::move(rebuild))
{
}

ConsumerScope::~ConsumerScope()
{
    *m_alive = false;
}

void ConsumerScope::track(const ProviderBase& provider)
{
    if (m_building)
        m_seenThisBuild.insert(&provider);
    if (m_watched.count(&provider))
        return;
    auto alive = m_alive;
    m_watched.emplace(&provider, m_container.subscribe(provider, [this, alive] {
        if (*alive)
            scheduleRebuild();
    }));
}

void ConsumerScope::scheduleRebuild()
{
    if (m_pending || !m_context)
        return;
    m_pending = true;
    auto alive = m_alive;
    QMetaObject::invokeMethod(
        m_context.data(),
        [this, alive] {
            if (!*alive)
                return;
            m_pending = false;
            rebuild();
        },
        Qt::QueuedConnection);
}

void ConsumerScope::rebuild()
{
    if (m_building)
        return;
    m_building = true;
    m_seenThisBuild.clear();
    auto alive = m_alive;
    try {
        m_rebuild();
    } catch (...) {
        if (*alive)
            m_building = false;
        throw;
    }
    if (!*alive)
        return;
    m_building = false;
    for (auto it = m_watched.begin(); it != m_watched.end();) {
        if (!m_seenThisBuild.count(it->first))
            it = m_watched.erase(it);
        else
            ++it;
    }
}

} // namespace korvane::state
