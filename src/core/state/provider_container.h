#pragma once

#include "core/foundation/errors.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace korvane::state {

class ProviderContainer;
class ElementBase;
class Ref;

// Thrown when a provider is reached through a container that is gone or being destroyed
// ("container disposed"); a body suspended across the container's end sees it on resuming.
class ContainerDisposedError : public StateError {
public:
    ContainerDisposedError() : StateError(QStringLiteral("container disposed")) {}
};

// Thrown when a provider is built while it is already being built: the message names the
// chain, e.g. "dependency cycle: a -> b -> a".
class DependencyCycleError : public StateError {
public:
    using StateError::StateError;
};

namespace detail {
// Shared with every Ref: lets a Ref outlive its container and notice it is gone.
struct ContainerLife {
    ProviderContainer* container = nullptr;
};
} // namespace detail

// A provider's identity is its address; providers are constant global objects.
class ProviderBase {
public:
    ProviderBase(const char* name, bool autoDispose) : m_name(name), m_autoDispose(autoDispose) {}
    virtual ~ProviderBase() = default;
    ProviderBase(const ProviderBase&) = delete;
    ProviderBase& operator=(const ProviderBase&) = delete;

    const char* name() const { return m_name; }
    bool isAutoDispose() const { return m_autoDispose; }
    [[nodiscard]] virtual std::unique_ptr<ElementBase> createElement(ProviderContainer& container) const = 0;

private:
    const char* m_name;
    bool m_autoDispose;
};

// Replaces a provider's body in one container (root-scope override).
struct [[nodiscard]] Override {
    const ProviderBase* provider;
    std::function<std::unique_ptr<ElementBase>(ProviderContainer&)> create;
};

// Alive while one build of an element is current; async work checks it before publishing.
struct BuildToken {
    bool alive = true;
};

// The live state of one provider inside one container.
class ElementBase {
public:
    ElementBase(ProviderContainer& container, const ProviderBase& provider);
    virtual ~ElementBase();

    const ProviderBase& provider() const { return m_provider; }
    ProviderContainer& container() const { return m_container; }

    // Builds the value if it has not been built since the last invalidation.
    void ensureBuilt();
    // Drops the current build (its onDispose callbacks run); the next read builds again.
    // Watchers and dependents are told.
    void invalidate();
    // The value changed in place (notifier state, async result): dependents recompute and
    // listeners are told on the event loop.
    void notifyChanged();

    [[nodiscard]] int addListener(std::function<void()> onChange);
    void removeListener(int id);

    // Called by the container at dispose.
    void disposeElement();
    bool isDisposed() const { return m_disposed; }

protected:
    // Computes the value (sync kinds) or starts the work (async kinds).
    virtual void build(Ref& ref) = 0;
    // Invalidation of async kinds keeps the previous result; sync kinds drop nothing here.
    virtual void onInvalidated() {}
    // Final clean-up (notifiers are disposed here).
    virtual void onElementDisposed() {}
    std::shared_ptr<BuildToken> currentToken() const { return m_token; }

private:
    friend class Ref;
    friend class ProviderContainer;

    void disposeBuild();
    void addDependency(ElementBase* dependency);
    void scheduleListeners();
    bool isUnused() const { return m_listeners.empty() && m_dependents.empty(); }

    ProviderContainer& m_container;
    const ProviderBase& m_provider;
    bool m_built = false;
    bool m_building = false;
    bool m_disposed = false;
    bool m_listenersPending = false;
    std::shared_ptr<BuildToken> m_token;
    std::vector<std::function<void()>> m_disposers;
    std::vector<ElementBase*> m_dependencies;
    std::vector<ElementBase*> m_dependents;
    std::map<int, std::function<void()>> m_listeners;
    int m_nextListener = 0;
};

// Removes a container-level listener when destroyed: keep it as long as you listen.
class [[nodiscard]] ProviderSubscription {
public:
    ProviderSubscription() = default;
    ProviderSubscription(ProviderContainer* container, const ProviderBase* provider, int id);
    ~ProviderSubscription();
    ProviderSubscription(ProviderSubscription&& o) noexcept;
    ProviderSubscription& operator=(ProviderSubscription&& o) noexcept;
    void close();

private:
    QPointer<QObject> m_guard;
    ProviderContainer* m_container = nullptr;
    const ProviderBase* m_provider = nullptr;
    int m_id = -1;
};

// One container per run (tests make their own). Elements are created lazily, on first read.
//
// Destruction disposes the elements newest first. While it runs the container refuses every
// use: an onDispose callback that reads, watches, creates, subscribes to or invalidates a
// provider gets ContainerDisposedError, so the order of disposal never changes under it. A
// callback that lets the error (or any other) escape is reported with a warning and the
// remaining callbacks still run. After destruction, Refs kept in coroutine frames or
// notifiers throw ContainerDisposedError on any use that needs the container.
class ProviderContainer {
public:
    explicit ProviderContainer(std::vector<Override> overrides = {});
    ~ProviderContainer();
    ProviderContainer(const ProviderContainer&) = delete;
    ProviderContainer& operator=(const ProviderContainer&) = delete;

    // The current value (building it when needed); no dependency is recorded.
    template <class P> typename P::Value read(const P& provider)
    {
        auto* e = element(provider);
        e->ensureBuilt();
        auto v = e->value();
        scheduleDisposeCheck(e);
        return v;
    }

    // The notifier of a state or state-notifier provider.
    template <class P> auto readNotifier(const P& provider)
    {
        auto* e = element(provider);
        e->ensureBuilt();
        auto n = e->notifier();
        scheduleDisposeCheck(e);
        return n;
    }

    // onChange runs on the event loop after the provider's value changed or it was invalidated.
    [[nodiscard]] ProviderSubscription subscribe(const ProviderBase& provider, std::function<void()> onChange);

    // Listener with values: called with the previous and the current value.
    template <class P, class F> [[nodiscard]] ProviderSubscription listen(const P& provider, F onChange)
    {
        auto previous = std::make_shared<typename P::Value>(read(provider));
        return subscribe(provider, [this, &provider, previous, onChange]() mutable {
            auto next = read(provider);
            onChange(*previous, next);
            *previous = next;
        });
    }

    void invalidate(const ProviderBase& provider);

    // True while an element for provider exists in this container.
    bool exists(const ProviderBase& provider) const { return m_elements.count(&provider) > 0; }

    // Typed element access (creates it).
    template <class P> typename P::Element* element(const P& provider)
    {
        return static_cast<typename P::Element*>(elementFor(provider));
    }
    ElementBase* elementFor(const ProviderBase& provider);

    // Runs fn on the event loop unless the container is gone by then.
    void post(std::function<void()> fn);
    QObject* context() const { return m_context.get(); }

private:
    friend class ElementBase;
    friend class ProviderSubscription;
    friend class Ref;
    void scheduleDisposeCheck(ElementBase* e);
    void disposeIfUnused(const ProviderBase* provider);
    void requireUsable() const;
    QString cycleThrough(const ElementBase* again) const;

    std::shared_ptr<detail::ContainerLife> m_life;
    std::unique_ptr<QObject> m_context;
    std::unordered_map<const ProviderBase*, Override> m_overrides;
    std::unordered_map<const ProviderBase*, std::unique_ptr<ElementBase>> m_elements;
    std::vector<const ProviderBase*> m_creationOrder;
    // Elements being built, outermost first: a build that meets one of them is a cycle.
    std::vector<ElementBase*> m_buildStack;
    bool m_destroying = false;
};

// Handed to a provider body: watch (read and depend), read, listen, invalidate, onDispose.
// Safe to keep in a coroutine frame or a notifier: after its build is dropped it only reads,
// and once the container is gone every use that needs it throws ContainerDisposedError.
class Ref {
public:
    Ref(ProviderContainer& container, ElementBase* self, std::shared_ptr<BuildToken> token)
        : m_life(container.m_life), m_self(self), m_token(std::move(token))
    {
    }

    template <class P> typename P::Value watch(const P& provider)
    {
        auto* e = live().element(provider);
        if (mounted())
            m_self->addDependency(e);
        e->ensureBuilt();
        return e->value();
    }

    template <class P> typename P::Value read(const P& provider) { return live().read(provider); }

    template <class P> auto readNotifier(const P& provider) { return live().readNotifier(provider); }

    template <class P, class F> void listen(const P& provider, F onChange)
    {
        auto sub = std::make_shared<ProviderSubscription>(live().listen(provider, std::move(onChange)));
        onDispose([sub] { sub->close(); });
    }

    void invalidate(const ProviderBase& provider) { live().invalidate(provider); }
    void onDispose(std::function<void()> fn);

    // False once this build was dropped (invalidated or disposed).
    bool mounted() const { return m_token && m_token->alive; }
    // The container; throws ContainerDisposedError once it is gone or being destroyed.
    ProviderContainer& container() const { return live(); }

private:
    ProviderContainer& live() const;

    std::shared_ptr<detail::ContainerLife> m_life;
    ElementBase* m_self;
    std::shared_ptr<BuildToken> m_token;
};

} // namespace korvane::state
