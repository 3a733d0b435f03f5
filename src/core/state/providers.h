#pragma once

#include "core/state/async_value.h"
#include "core/state/provider_container.h"
#include "core/state/state_notifier.h"

#include <QCoroTask>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

namespace korvane::state {

enum class Dispose { KeepAlive, AutoDispose };

namespace detail {

// What every provider kind shares: the body, the element it creates and the override with
// another body. E is the element type, constructed from (container, provider, body).
template <class E, class B> class BodyProvider : public ProviderBase {
public:
    using Element = E;
    using Body = B;

    BodyProvider(const char* name, Body body, Dispose dispose)
        : ProviderBase(name, dispose == Dispose::AutoDispose), m_body(std::move(body))
    {
    }
    std::unique_ptr<ElementBase> createElement(ProviderContainer& c) const override
    {
        return std::make_unique<E>(c, *this, m_body);
    }
    Override overrideWith(Body body) const
    {
        return {this, [this, body](ProviderContainer& c) { return std::make_unique<E>(c, *this, body); }};
    }

private:
    Body m_body;
};

template <class T> class ValueElement : public ElementBase {
public:
    using Body = std::function<T(Ref&)>;
    ValueElement(ProviderContainer& c, const ProviderBase& p, Body body) : ElementBase(c, p), m_body(std::move(body)) {}
    T value() const
    {
        if (m_error)
            std::rethrow_exception(m_error);
        return *m_value;
    }

protected:
    void build(Ref& ref) override
    {
        m_error = nullptr;
        try {
            m_value = m_body(ref);
        } catch (...) {
            m_value.reset();
            m_error = std::current_exception();
        }
    }

private:
    Body m_body;
    std::optional<T> m_value;
    std::exception_ptr m_error;
};

template <class N> class NotifierElement : public ElementBase {
public:
    using Body = std::function<std::shared_ptr<N>(Ref&)>;
    NotifierElement(ProviderContainer& c, const ProviderBase& p, Body body) : ElementBase(c, p), m_body(std::move(body))
    {
    }
    ~NotifierElement() override
    {
        if (m_notifier)
            m_notifier->dispose();
    }
    typename N::State value() const { return m_notifier->state(); }
    std::shared_ptr<N> notifier() const { return m_notifier; }

protected:
    void build(Ref& ref) override
    {
        if (m_notifier)
            m_notifier->dispose();
        m_notifier = m_body(ref);
        m_notifier->setOnChange([this] { notifyChanged(); });
    }
    void onElementDisposed() override
    {
        if (m_notifier)
            m_notifier->dispose();
    }

private:
    Body m_body;
    std::shared_ptr<N> m_notifier;
};

template <class T> class FutureElement : public ElementBase {
public:
    using Body = std::function<QCoro::Task<T>(Ref)>;
    FutureElement(ProviderContainer& c, const ProviderBase& p, Body body) : ElementBase(c, p), m_body(std::move(body))
    {
    }
    AsyncValue<T> value() const { return m_value; }

protected:
    void build(Ref& ref) override
    {
        if (!m_value.isLoading())
            m_value = m_value.refreshing();
        run(this, currentToken(), m_body, ref);
    }

private:
    static QCoro::Task<> run(FutureElement* self, std::shared_ptr<BuildToken> token, Body body, Ref ref)
    {
        AsyncValue<T> result;
        try {
            T v = co_await body(ref);
            result = AsyncValue<T>::data(std::move(v));
        } catch (...) {
            result = AsyncValue<T>::error(std::current_exception());
        }
        if (!token->alive)
            co_return;
        self->m_value = std::move(result);
        self->notifyChanged();
    }

    Body m_body;
    AsyncValue<T> m_value;
};

} // namespace detail

// ---------------------------------------------------------------- Provider<T>
// A computed value; watching other providers recomputes it when they change.
template <class T> class Provider : public detail::BodyProvider<detail::ValueElement<T>, std::function<T(Ref&)>> {
public:
    using Value = T;
    using Base = detail::BodyProvider<detail::ValueElement<T>, std::function<T(Ref&)>>;

    Provider(const char* name, typename Base::Body body, Dispose dispose = Dispose::KeepAlive)
        : Base(name, std::move(body), dispose)
    {
    }
    Override overrideWithValue(T value) const
    {
        return this->overrideWith([value](Ref&) { return value; });
    }
};

// ------------------------------------------------------ StateNotifierProvider<N>
// Publishes a notifier; watchers see its state and are told when it is replaced.
template <class N>
class StateNotifierProvider
    : public detail::BodyProvider<detail::NotifierElement<N>, std::function<std::shared_ptr<N>(Ref&)>> {
public:
    using Notifier = N;
    using Value = typename N::State;
    using Base = detail::BodyProvider<detail::NotifierElement<N>, std::function<std::shared_ptr<N>(Ref&)>>;

    StateNotifierProvider(const char* name, typename Base::Body body, Dispose dispose = Dispose::KeepAlive)
        : Base(name, std::move(body), dispose)
    {
    }
};

// ------------------------------------------------------------ StateProvider<T>
// A simple value that can be set from outside: readNotifier(p)->setState(v).
template <class T> class StateProvider : public StateNotifierProvider<StateController<T>> {
public:
    using Base = StateNotifierProvider<StateController<T>>;
    using Body = typename Base::Body;
    using Initial = std::function<T(Ref&)>;

    StateProvider(const char* name, Initial initial, Dispose dispose = Dispose::KeepAlive)
        : Base(name, wrap(std::move(initial)), dispose)
    {
    }
    Override overrideWithValue(T value) const
    {
        return Base::overrideWith([value](Ref&) { return std::make_shared<StateController<T>>(value); });
    }

private:
    static Body wrap(Initial initial)
    {
        return [initial](Ref& ref) { return std::make_shared<StateController<T>>(initial(ref)); };
    }
};

// ----------------------------------------------------------- FutureProvider<T>
// Runs a coroutine; watchers see AsyncValue<T>. Invalidation keeps the previous result
// visible until the new one arrives.
template <class T>
class FutureProvider : public detail::BodyProvider<detail::FutureElement<T>, std::function<QCoro::Task<T>(Ref)>> {
public:
    using Value = AsyncValue<T>;
    using Base = detail::BodyProvider<detail::FutureElement<T>, std::function<QCoro::Task<T>(Ref)>>;

    FutureProvider(const char* name, typename Base::Body body, Dispose dispose = Dispose::KeepAlive)
        : Base(name, std::move(body), dispose)
    {
    }
};

// ------------------------------------------------------ FutureProviderFamily<K, T>
// One future provider per key; keys compare by value (operator== and std::hash).
template <class K, class T, class Hash = std::hash<K>> class FutureProviderFamily {
public:
    using Body = std::function<QCoro::Task<T>(Ref, K)>;

    FutureProviderFamily(const char* name, Body body, Dispose dispose = Dispose::KeepAlive)
        : m_name(name), m_body(std::move(body)), m_dispose(dispose)
    {
    }

    // The member for key; the same object for equal keys.
    const FutureProvider<T>& operator()(const K& key) const
    {
        auto it = m_members.find(key);
        if (it == m_members.end()) {
            Body body = m_body;
            auto member = std::make_unique<FutureProvider<T>>(
                m_name, [body, key](Ref ref) { return body(std::move(ref), key); }, m_dispose);
            it = m_members.emplace(key, std::move(member)).first;
        }
        return *it->second;
    }

private:
    const char* m_name;
    Body m_body;
    Dispose m_dispose;
    // Identities of the members only; their state lives in each container.
    mutable std::unordered_map<K, std::unique_ptr<FutureProvider<T>>, Hash> m_members;
};

// ----------------------------------------------------------- StreamProvider<T>
// The body subscribes to a source and pushes into the sink; watchers see the latest event.
template <class T> class StreamSink {
public:
    StreamSink(std::function<void(AsyncValue<T>)> push, std::shared_ptr<BuildToken> token)
        : m_push(std::move(push)), m_token(std::move(token))
    {
    }
    void add(T value) const
    {
        if (m_token->alive)
            m_push(AsyncValue<T>::data(std::move(value)));
    }
    void addError(std::exception_ptr error) const
    {
        if (m_token->alive)
            m_push(AsyncValue<T>::error(std::move(error)));
    }
    bool isActive() const { return m_token->alive; }

private:
    std::function<void(AsyncValue<T>)> m_push;
    std::shared_ptr<BuildToken> m_token;
};

namespace detail {
template <class T> class StreamElement : public ElementBase {
public:
    using Body = std::function<void(Ref&, StreamSink<T>)>;
    StreamElement(ProviderContainer& c, const ProviderBase& p, Body body) : ElementBase(c, p), m_body(std::move(body))
    {
    }
    AsyncValue<T> value() const { return m_value; }

protected:
    void build(Ref& ref) override
    {
        if (!m_value.isLoading())
            m_value = m_value.refreshing();
        StreamSink<T> sink(
            [this](AsyncValue<T> v) {
                m_value = std::move(v);
                notifyChanged();
            },
            currentToken());
        m_body(ref, sink);
    }

private:
    Body m_body;
    AsyncValue<T> m_value;
};
} // namespace detail

template <class T>
class StreamProvider : public detail::BodyProvider<detail::StreamElement<T>, std::function<void(Ref&, StreamSink<T>)>> {
public:
    using Value = AsyncValue<T>;
    using Base = detail::BodyProvider<detail::StreamElement<T>, std::function<void(Ref&, StreamSink<T>)>>;

    StreamProvider(const char* name, typename Base::Body body, Dispose dispose = Dispose::KeepAlive)
        : Base(name, std::move(body), dispose)
    {
    }
};

} // namespace korvane::state
