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

// ---------------------------------------------------------------- Provider<T>
// A computed value; watching other providers recomputes it when they change.
template <class T> class Provider : public ProviderBase {
public:
    using Value = T;
    using Body = std::function<T(Ref&)>;

    class Element : public ElementBase {
    public:
        Element(ProviderContainer& c, const ProviderBase& p, Body body) : ElementBase(c, p), m_body(std::move(body)) {}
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

    Provider(const char* name, Body body, Dispose dispose = Dispose::KeepAlive)
        : ProviderBase(name, dispose == Dispose::AutoDispose), m_body(std::move(body))
    {
    }

    std::unique_ptr<ElementBase> createElement(ProviderContainer& c) const override
    {
        return std::make_unique<Element>(c, *this, m_body);
    }
    Override overrideWith(Body body) const
    {
        return {this, [this, body](ProviderContainer& c) { return std::make_unique<Element>(c, *this, body); }};
    }
    Override overrideWithValue(T value) const
    {
        return overrideWith([value](Ref&) { return value; });
    }

private:
    Body m_body;
};

// ------------------------------------------------------ StateNotifierProvider<N>
// Publishes a notifier; watchers see its state and are told when it is replaced.
template <class N> class StateNotifierProvider : public ProviderBase {
public:
    using Notifier = N;
    using Value = typename N::State;
    using Body = std::function<std::shared_ptr<N>(Ref&)>;

    class Element : public ElementBase {
    public:
        Element(ProviderContainer& c, const ProviderBase& p, Body body) : ElementBase(c, p), m_body(std::move(body)) {}
        ~Element() override
        {
            if (m_notifier)
                m_notifier->dispose();
        }
        Value value() const { return m_notifier->state(); }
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

    StateNotifierProvider(const char* name, Body body, Dispose dispose = Dispose::KeepAlive)
        : ProviderBase(name, dispose == Dispose::AutoDispose), m_body(std::move(body))
    {
    }
    std::unique_ptr<ElementBase> createElement(ProviderContainer& c) const override
    {
        return std::make_unique<Element>(c, *this, m_body);
    }
    Override overrideWith(Body body) const
    {
        return {this, [this, body](ProviderContainer& c) { return std::make_unique<Element>(c, *this, body); }};
    }

private:
    Body m_body;
};

// ------------------------------------------------------------ StateProvider<T>
// A simple value that can be set from outside: readNotifier(p)->setState(v).
template <class T> class StateProvider : public StateNotifierProvider<StateController<T>> {
public:
    using Base = StateNotifierProvider<StateController<T>>;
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
    static typename Base::Body wrap(Initial initial)
    {
        return [initial](Ref& ref) { return std::make_shared<StateController<T>>(initial(ref)); };
    }
};

// ----------------------------------------------------------- FutureProvider<T>
// Runs a coroutine; watchers see AsyncValue<T>. Invalidation keeps the previous result
// visible until the new one arrives.
template <class T> class FutureProvider : public ProviderBase {
public:
    using Value = AsyncValue<T>;
    using Body = std::function<QCoro::Task<T>(Ref)>;

    class Element : public ElementBase {
    public:
        Element(ProviderContainer& c, const ProviderBase& p, Body body) : ElementBase(c, p), m_body(std::move(body)) {}
        Value value() const { return m_value; }

    protected:
        void build(Ref& ref) override
        {
            if (!m_value.isLoading())
                m_value = m_value.refreshing();
            run(this, currentToken(), m_body, ref);
        }

    private:
        static QCoro::Task<> run(Element* self, std::shared_ptr<BuildToken> token, Body body, Ref ref)
        {
            Value result;
            try {
                T v = co_await body(ref);
                result = Value::data(std::move(v));
            } catch (...) {
                result = Value::error(std::current_exception());
            }
            if (!token->alive)
                co_return;
            self->m_value = std::move(result);
            self->notifyChanged();
        }

        Body m_body;
        Value m_value;
    };

    FutureProvider(const char* name, Body body, Dispose dispose = Dispose::KeepAlive)
        : ProviderBase(name, dispose == Dispose::AutoDispose), m_body(std::move(body))
    {
    }
    std::unique_ptr<ElementBase> createElement(ProviderContainer& c) const override
    {
        return std::make_unique<Element>(c, *this, m_body);
    }
    Override overrideWith(Body body) const
    {
        return {this, [this, body](ProviderContainer& c) { return std::make_unique<Element>(c, *this, body); }};
    }

private:
    Body m_body;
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

template <class T> class StreamProvider : public ProviderBase {
public:
    using Value = AsyncValue<T>;
    using Body = std::function<void(Ref&, StreamSink<T>)>;

    class Element : public ElementBase {
    public:
        Element(ProviderContainer& c, const ProviderBase& p, Body body) : ElementBase(c, p), m_body(std::move(body)) {}
        Value value() const { return m_value; }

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
        Value m_value;
    };

    StreamProvider(const char* name, Body body, Dispose dispose = Dispose::KeepAlive)
        : ProviderBase(name, dispose == Dispose::AutoDispose), m_body(std::move(body))
    {
    }
    std::unique_ptr<ElementBase> createElement(ProviderContainer& c) const override
    {
        return std::make_unique<Element>(c, *this, m_body);
    }
    Override overrideWith(Body body) const
    {
        return {this, [this, body](ProviderContainer& c) { return std::make_unique<Element>(c, *this, body); }};
    }

private:
    Body m_body;
};

} // namespace korvane::state
