#pragma once

#include <functional>

namespace korvane::state {

namespace detail {
class NotifierLink;
}

// Owns one immutable state value and replaces it whole. The provider that publishes it tells
// its watchers after each replacement; after dispose a replacement does nothing.
template <class S> class StateNotifier {
public:
    using State = S;

    explicit StateNotifier(S initial) : m_state(std::move(initial)) {}
    virtual ~StateNotifier() = default;
    StateNotifier(const StateNotifier&) = delete;
    StateNotifier& operator=(const StateNotifier&) = delete;

    const S& state() const { return m_state; }
    bool mounted() const { return !m_disposed; }

    // Called by the container when the provider is disposed.
    virtual void dispose()
    {
        m_disposed = true;
        m_onChange = nullptr;
    }
    void setOnChange(std::function<void()> onChange) { m_onChange = std::move(onChange); }

protected:
    void setState(S next)
    {
        if (m_disposed)
            return;
        m_state = std::move(next);
        if (m_onChange)
            m_onChange();
    }

private:
    S m_state;
    bool m_disposed = false;
    std::function<void()> m_onChange;
};

// The notifier of a StateProvider: the state can be set from outside.
template <class T> class StateController : public StateNotifier<T> {
public:
    using StateNotifier<T>::StateNotifier;
    void setState(T next) { StateNotifier<T>::setState(std::move(next)); }
    template <class F> void update(F&& f) { setState(f(this->state())); }
};

} // namespace korvane::state
