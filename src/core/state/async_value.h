#pragma once

#include "core/foundation/errors.h"

#include <QString>
#include <exception>
#include <memory>

namespace korvane::state {

// The state of a future or stream provider: loading, data or error. A refresh keeps the
// previous result visible (isRefreshing) until the new one arrives.
template <class T> class AsyncValue {
public:
    AsyncValue() = default; // loading

    static AsyncValue loading() { return AsyncValue(); }
    static AsyncValue data(T value)
    {
        AsyncValue v;
        v.m_value = std::make_shared<const T>(std::move(value));
        return v;
    }
    static AsyncValue error(std::exception_ptr error)
    {
        AsyncValue v;
        v.m_error = std::move(error);
        return v;
    }

    bool isLoading() const { return !m_value && !m_error; }
    bool hasValue() const { return bool(m_value) && !m_error; }
    bool hasError() const { return bool(m_error); }
    bool isRefreshing() const { return m_refreshing; }

    const T& value() const { return *m_value; }
    const T* valueOrNull() const { return hasValue() ? m_value.get() : nullptr; }
    std::exception_ptr error() const { return m_error; }
    // The failure's text form ("Exception: ...").
    QString errorText() const { return korvane::errorText(m_error); }

    // Same result, marked as being recomputed.
    [[nodiscard]] AsyncValue refreshing() const
    {
        AsyncValue v = *this;
        v.m_refreshing = !isLoading();
        return v;
    }

    // One handler per case; an error wins over stale data, data over loading.
    template <class D, class E, class L> auto when(D&& onData, E&& onError, L&& onLoading) const
    {
        if (hasError())
            return onError(m_error);
        if (hasValue())
            return onData(*m_value);
        return onLoading();
    }

private:
    std::shared_ptr<const T> m_value;
    std::exception_ptr m_error;
    bool m_refreshing = false;
};

} // namespace korvane::state
