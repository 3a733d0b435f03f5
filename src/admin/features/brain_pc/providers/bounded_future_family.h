#pragma once

#include "core/state/providers.h"

#include <QCoroTask>
#include <algorithm>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>

namespace korvane {

// One future provider per key, as state::FutureProviderFamily, that keeps a bounded number of
// answers: a container holds on to the newest `capacity` keys it built (their answers outlive
// their watchers); an older key's answer is dropped once nothing watches it any more. The
// member objects themselves are dropped too once no container holds an answer for them, so
// neither grows with the number of keys asked for.
template <class K, class T, class Hash = std::hash<K>> class BoundedFutureFamily {
public:
    using Body = std::function<QCoro::Task<T>(state::Ref, K)>;

    BoundedFutureFamily(const char* name, std::size_t capacity, Body body)
        : m_name(name), m_capacity(capacity), m_body(std::move(body)),
          m_windows(name, [](state::Ref& ref) { return std::make_shared<Kept>(&ref.container()); })
    {
    }

    std::size_t capacity() const { return m_capacity; }

    // The member for key; the same object for equal keys while any container holds its answer.
    const state::FutureProvider<T>& operator()(const K& key) const
    {
        auto it = m_members.find(key);
        if (it == m_members.end()) {
            sweep();
            auto elements = std::make_shared<int>(0);
            auto body = [this, key](state::Ref ref) {
                keepLater(ref, key);
                return m_body(std::move(ref), key);
            };
            it = m_members
                     .emplace(key,
                              Member{std::make_unique<typename Member::Provider>(m_name, body, elements), elements, 0})
                     .first;
        }
        it->second.lastUse = ++m_uses;
        return *it->second.provider;
    }

private:
    // The newest keys of one container, each held by a subscription.
    struct Kept {
        explicit Kept(state::ProviderContainer* c) : container(c) {}
        state::ProviderContainer* container;
        std::deque<std::pair<K, state::ProviderSubscription>> keys; // oldest first
    };

    // A member whose elements count themselves, so that an unused member can go.
    struct Member {
        class Element : public state::detail::FutureElement<T> {
        public:
            Element(state::ProviderContainer& c, const state::ProviderBase& p,
                    typename state::detail::FutureElement<T>::Body body, std::shared_ptr<int> count)
                : state::detail::FutureElement<T>(c, p, std::move(body)), m_count(std::move(count))
            {
                ++*m_count;
            }
            ~Element() override { --*m_count; }

        private:
            std::shared_ptr<int> m_count;
        };
        class Provider : public state::FutureProvider<T> {
        public:
            Provider(const char* name, typename state::FutureProvider<T>::Base::Body body, std::shared_ptr<int> count)
                : state::FutureProvider<T>(name, body, state::Dispose::AutoDispose), m_body(std::move(body)),
                  m_count(std::move(count))
            {
            }
            std::unique_ptr<state::ElementBase> createElement(state::ProviderContainer& c) const override
            {
                return std::make_unique<Element>(c, *this, m_body, m_count);
            }

        private:
            typename state::FutureProvider<T>::Base::Body m_body;
            std::shared_ptr<int> m_count;
        };

        std::unique_ptr<Provider> provider;
        std::shared_ptr<int> elements; // live elements in all containers
        unsigned long long lastUse;
    };

    // Called while the member builds, when it cannot be subscribed to yet: the container keeps it
    // from the next turn of its event loop, before an unused element would be dropped.
    void keepLater(state::Ref& ref, const K& key) const
    {
        state::ProviderContainer& c = ref.container();
        std::weak_ptr<Kept> kept = c.read(m_windows);
        c.post([this, kept, key] {
            if (auto k = kept.lock())
                keep(*k, key);
        });
    }

    void keep(Kept& kept, const K& key) const
    {
        auto& keys = kept.keys;
        const auto found = std::find_if(keys.begin(), keys.end(), [&](const auto& e) { return e.first == key; });
        if (found != keys.end()) {
            // The newest again: moved to the end.
            auto entry = std::move(*found);
            keys.erase(found);
            keys.push_back(std::move(entry));
            return;
        }
        keys.emplace_back(key, kept.container->subscribe((*this)(key), [] {}));
        while (keys.size() > m_capacity)
            keys.pop_front(); // its subscription ends; unwatched, the element goes
    }

    // Drops members no container holds, oldest first, while there are more than a few times the
    // capacity (a member asked for but not yet read stays a while).
    void sweep() const
    {
        const std::size_t most = 4 * m_capacity + 4;
        while (m_members.size() >= most) {
            auto oldest = m_members.end();
            for (auto it = m_members.begin(); it != m_members.end(); ++it)
                if (*it->second.elements == 0 &&
                    (oldest == m_members.end() || it->second.lastUse < oldest->second.lastUse))
                    oldest = it;
            if (oldest == m_members.end())
                return;
            m_members.erase(oldest);
        }
    }

    const char* m_name;
    std::size_t m_capacity;
    Body m_body;
    state::Provider<std::shared_ptr<Kept>> m_windows;
    mutable std::unordered_map<K, Member, Hash> m_members;
    mutable unsigned long long m_uses = 0;
};

} // namespace korvane
