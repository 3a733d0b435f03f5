#pragma once

#include "core/state/provider_container.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <map>
#include <set>
#include <vector>

namespace korvane::state {

// The dependency bookkeeping of one view: watch() inside a build records the provider; a
// change schedules one rebuild on the event loop (changes in the same turn coalesce);
// providers no longer watched by the latest build are released.
class ConsumerScope {
public:
    ConsumerScope(ProviderContainer& container, QObject* context, std::function<void()> rebuild);
    ~ConsumerScope();
    ConsumerScope(const ConsumerScope&) = delete;
    ConsumerScope& operator=(const ConsumerScope&) = delete;

    ProviderContainer& container() const { return m_container; }

    template <class P> typename P::Value watch(const P& provider)
    {
        track(provider);
        return m_container.read(provider);
    }

    // Listens for the scope's lifetime (not per build): onChange(previous, next).
    template <class P, class F> void listen(const P& provider, F onChange)
    {
        m_listens.push_back(m_container.listen(provider, std::move(onChange)));
    }

    // Runs the rebuild now, recording what it watches.
    void rebuild();
    void scheduleRebuild();

private:
    void track(const ProviderBase& provider);

    ProviderContainer& m_container;
    QPointer<QObject> m_context;
    std::function<void()> m_rebuild;
    std::map<const ProviderBase*, ProviderSubscription> m_watched;
    std::set<const ProviderBase*> m_seenThisBuild;
    std::vector<ProviderSubscription> m_listens;
    bool m_building = false;
    bool m_pending = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace korvane::state
