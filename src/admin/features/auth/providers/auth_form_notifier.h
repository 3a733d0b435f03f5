#pragma once

#include "admin/features/auth/providers/auth_provider.h"
#include "core/foundation/errors.h"
#include "core/state/providers.h"

#include <QCoroTask>
#include <functional>
#include <memory>
#include <optional>

namespace korvane {

// What the sign-in and sign-up forms share: every edit publishes a changed copy of the state, and
// a submission runs one AuthNotifier operation and brings its message back as generalError. S has
// isSubmitting and generalError.
template <class S>
class AuthFormNotifier : public state::StateNotifier<S>, public std::enable_shared_from_this<AuthFormNotifier<S>> {
protected:
    using Operation = std::function<QCoro::Task<>(AuthNotifier&, const S&)>;

    explicit AuthFormNotifier(state::Ref ref) : state::StateNotifier<S>(S{}), m_ref(std::move(ref)) {}

    template <class F> void edit(F&& change)
    {
        S next = this->state();
        change(next);
        this->setState(std::move(next));
    }

    // Runs operation when the form is valid; a failure of its own (not the service's refusal,
    // which AuthState carries) becomes failurePrefix + its text. Never throws.
    QCoro::Task<> runSubmit(bool valid, Operation operation, QString failurePrefix)
    {
        if (!valid)
            co_return;
        // The form may be discarded while the operation runs (the gate replaces its window); keep
        // this notifier alive until the coroutine ends. Its publications are then no-ops.
        auto self = this->shared_from_this();
        S submitting = this->state();
        submitting.isSubmitting = true;
        submitting.generalError.reset();
        this->setState(submitting);

        std::optional<QString> message;
        try {
            auto auth = m_ref.readNotifier(authStateProvider);
            co_await operation(*auth, submitting);
            const AuthState outcome = m_ref.read(authStateProvider);
            if (const auto* error = outcome.errorMessage())
                message = *error;
        } catch (...) {
            message = failurePrefix + errorText(std::current_exception());
        }
        edit([&](S& done) {
            done.isSubmitting = false;
            done.generalError = message;
        });
    }

    state::Ref& ref() { return m_ref; }

private:
    state::Ref m_ref;
};

} // namespace korvane
