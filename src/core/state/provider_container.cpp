#include "core/state/provider_container.h"

#include <QMetaObject>
#include <QStringList>
#include <QtGlobal>
#include <algorithm>

namespace korvane::state {

ElementBase::ElementBase(ProviderContainer& container, const ProviderBase& provider)
    : m_container(container), m_provider(provider)
{
}

ElementBase::~ElementBase() = default;

void ElementBase::ensureBuilt()
{
    if (m_building)
        throw DependencyCycleError(m_container.cycleThrough(this));
    if (m_built || m_disposed)
        return;
    auto& stack = m_container.m_buildStack;
    m_building = true;
    stack.push_back(this);
    m_token = std::make_shared<BuildToken>();
    Ref ref(m_container, this, m_token);
    m_built = true;
    try {
        build(ref);
    } catch (...) {
        // Nothing half-built stays behind: the next read builds again.
        stack.pop_back();
        m_building = false;
        m_built = false;
        disposeBuild();
        throw;
    }
    stack.pop_back();
    m_building = false;
}

void ElementBase::disposeBuild()
{
    if (m_token)
        m_token->alive = false;
    m_token.reset();
    auto disposers = std::move(m_disposers);
    m_disposers.clear();
    // Every callback runs even when one throws; the first failure is passed on afterwards,
    // except during the container's destruction, which cannot fail.
    std::exception_ptr failure;
    for (auto& d : disposers) {
        try {
            d();
        } catch (...) {
            if (!m_container.m_destroying) {
                if (!failure)
                    failure = std::current_exception();
                continue;
            }
            qWarning("onDispose of provider %s failed: %s", m_provider.name(),
                     qPrintable(errorText(std::current_exception())));
        }
    }
    for (ElementBase* dep : m_dependencies) {
        auto& ds = dep->m_dependents;
        ds.erase(std::remove(ds.begin(), ds.end(), this), ds.end());
        m_container.scheduleDisposeCheck(dep);
    }
    m_dependencies.clear();
    if (failure)
        std::rethrow_exception(failure);
}

void ElementBase::invalidate()
{
    if (m_disposed)
        return;
    const bool wasBuilt = m_built;
    m_built = false;
    // A failing onDispose callback is passed on once the invalidation is complete.
    std::exception_ptr failure;
    try {
        disposeBuild();
    } catch (...) {
        failure = std::current_exception();
    }
    if (wasBuilt)
        onInvalidated();
    notifyChanged();
    if (failure)
        std::rethrow_exception(failure);
}

void ElementBase::notifyChanged()
{
    if (m_disposed)
        return;
    auto dependents = m_dependents; // invalidating a dependent edits the list
    for (ElementBase* d : dependents)
        d->invalidate();
    scheduleListeners();
}

void ElementBase::scheduleListeners()
{
    if (m_listeners.empty() || m_listenersPending)
        return;
    m_listenersPending = true;
    const ProviderBase* p = &m_provider;
    ProviderContainer* c = &m_container;
    c->post([c, p] {
        auto it = c->m_elements.find(p);
        if (it == c->m_elements.end())
            return;
        ElementBase* e = it->second.get();
        e->m_listenersPending = false;
        // Copy: a listener may add or remove listeners.
        std::vector<int> ids;
        for (auto& [id, fn] : e->m_listeners)
            ids.push_back(id);
        for (int id : ids) {
            auto again = c->m_elements.find(p);
            if (again == c->m_elements.end() || again->second.get() != e)
                return;
            auto l = e->m_listeners.find(id);
            if (l != e->m_listeners.end()) {
                auto fn = l->second;
                fn();
            }
        }
    });
}

int ElementBase::addListener(std::function<void()> onChange)
{
    const int id = m_nextListener++;
    m_listeners.emplace(id, std::move(onChange));
    return id;
}

void ElementBase::removeListener(int id)
{
    m_listeners.erase(id);
    m_container.scheduleDisposeCheck(this);
}

void ElementBase::addDependency(ElementBase* dependency)
{
    if (dependency == this)
        return;
    if (std::find(m_dependencies.begin(), m_dependencies.end(), dependency) != m_dependencies.end())
        return;
    m_dependencies.push_back(dependency);
    dependency->m_dependents.push_back(this);
}

void ElementBase::disposeElement()
{
    if (m_disposed)
        return;
    disposeBuild();
    m_disposed = true;
    m_listeners.clear();
    onElementDisposed();
}

ProviderContainer& Ref::live() const
{
    ProviderContainer* c = m_life->container;
    if (!c || c->m_destroying)
        throw ContainerDisposedError();
    return *c;
}

void Ref::onDispose(std::function<void()> fn)
{
    if (mounted())
        m_self->m_disposers.push_back(std::move(fn));
    else
        fn();
}

ProviderSubscription::ProviderSubscription(ProviderContainer* container, const ProviderBase* provider, int id)
    : m_guard(container->context()), m_container(container), m_provider(provider), m_id(id)
{
}

ProviderSubscription::~ProviderSubscription()
{
    close();
}

ProviderSubscription::ProviderSubscription(ProviderSubscription&& o) noexcept
    : m_guard(o.m_guard), m_container(o.m_container), m_provider(o.m_provider), m_id(o.m_id)
{
    o.m_container = nullptr;
    o.m_id = -1;
}

ProviderSubscription& ProviderSubscription::operator=(ProviderSubscription&& o) noexcept
{
    if (this != &o) {
        close();
        m_guard = o.m_guard;
        m_container = o.m_container;
        m_provider = o.m_provider;
        m_id = o.m_id;
        o.m_container = nullptr;
        o.m_id = -1;
    }
    return *this;
}

void ProviderSubscription::close()
{
    if (m_container && m_guard && !m_container->m_destroying) {
        auto it = m_container->m_elements.find(m_provider);
        if (it != m_container->m_elements.end())
            it->second->removeListener(m_id);
    }
    m_container = nullptr;
    m_id = -1;
}

ProviderContainer::ProviderContainer(std::vector<Override> overrides)
    : m_life(std::make_shared<detail::ContainerLife>(detail::ContainerLife{this})),
      m_context(std::make_unique<QObject>())
{
    for (auto& o : overrides)
        m_overrides[o.provider] = std::move(o);
}

ProviderContainer::~ProviderContainer()
{
    m_destroying = true;
    m_life->container = nullptr;
    // Newest first: dependents were created after what they depend on. Nothing can be created
    // from here on, so the order stays as it is.
    const std::vector<const ProviderBase*> order(m_creationOrder.rbegin(), m_creationOrder.rend());
    for (const ProviderBase* p : order) {
        auto e = m_elements.find(p);
        if (e == m_elements.end())
            continue;
        try {
            e->second->disposeElement();
        } catch (...) {
            qWarning("disposing provider %s failed: %s", p->name(), qPrintable(errorText(std::current_exception())));
        }
    }
    m_elements.clear();
    m_context.reset();
}

void ProviderContainer::requireUsable() const
{
    if (m_destroying)
        throw ContainerDisposedError();
}

QString ProviderContainer::cycleThrough(const ElementBase* again) const
{
    QStringList names;
    auto first = std::find(m_buildStack.begin(), m_buildStack.end(), again);
    for (auto it = first; it != m_buildStack.end(); ++it)
        names << QString::fromUtf8((*it)->provider().name());
    names << QString::fromUtf8(again->provider().name());
    return QStringLiteral("dependency cycle: ") + names.join(QStringLiteral(" -> "));
}

ElementBase* ProviderContainer::elementFor(const ProviderBase& provider)
{
    requireUsable();
    auto it = m_elements.find(&provider);
    if (it != m_elements.end())
        return it->second.get();
    auto o = m_overrides.find(&provider);
    std::unique_ptr<ElementBase> e = o != m_overrides.end() ? o->second.create(*this) : provider.createElement(*this);
    ElementBase* raw = e.get();
    m_elements.emplace(&provider, std::move(e));
    m_creationOrder.erase(std::remove(m_creationOrder.begin(), m_creationOrder.end(), &provider),
                          m_creationOrder.end());
    m_creationOrder.push_back(&provider);
    return raw;
}

ProviderSubscription ProviderContainer::subscribe(const ProviderBase& provider, std::function<void()> onChange)
{
    ElementBase* e = elementFor(provider);
    e->ensureBuilt();
    const int id = e->addListener(std::move(onChange));
    return ProviderSubscription(this, &provider, id);
}

void ProviderContainer::invalidate(const ProviderBase& provider)
{
    requireUsable();
    auto it = m_elements.find(&provider);
    if (it != m_elements.end())
        it->second->invalidate();
}

void ProviderContainer::post(std::function<void()> fn)
{
    QMetaObject::invokeMethod(m_context.get(), std::move(fn), Qt::QueuedConnection);
}

void ProviderContainer::scheduleDisposeCheck(ElementBase* e)
{
    if (m_destroying || !e->provider().isAutoDispose() || !e->isUnused())
        return;
    const ProviderBase* p = &e->provider();
    post([this, p] { disposeIfUnused(p); });
}

void ProviderContainer::disposeIfUnused(const ProviderBase* provider)
{
    auto it = m_elements.find(provider);
    if (it == m_elements.end() || !it->second->isUnused() || it->second->m_building)
        return;
    std::unique_ptr<ElementBase> e = std::move(it->second);
    m_elements.erase(it);
    e->disposeElement();
}

} // namespace korvane::state
