#include "admin/features/auth/providers/login_form_provider.h"

#include "admin/features/auth/providers/auth_provider.h"
#include "core/foundation/errors.h"

#include <QRegularExpression>

namespace korvane {

LoginFormNotifier::LoginFormNotifier(state::Ref ref) : StateNotifier(LoginFormState{}), m_ref(std::move(ref)) {}

std::optional<QString> LoginFormNotifier::_validateEmail(const QString& email)
{
    if (email.isEmpty())
        return QStringLiteral("Email is required");
    // ASCII classes spelt out (\w would follow Unicode with some engines) and \z rather than $,
    // which would also accept a trailing line break.
    static const QRegularExpression pattern(
        QStringLiteral(R"(\A[A-Za-z0-9_\-.]+@([A-Za-z0-9_\-]+\.)+[A-Za-z0-9_\-]{2,4}\z)"));
    if (!pattern.match(email).hasMatch())
        return QStringLiteral("Invalid email format");
    return std::nullopt;
}

std::optional<QString> LoginFormNotifier::_validatePassword(const QString& password)
{
    if (password.isEmpty())
        return QStringLiteral("Password is required");
    if (password.size() < 8)
        return QStringLiteral("Password must be at least 8 characters");
    return std::nullopt;
}

void LoginFormNotifier::setEmail(const QString& email)
{
    auto next = state();
    next.email = email;
    next.emailError = _validateEmail(email);
    setState(std::move(next));
}

void LoginFormNotifier::setPassword(const QString& password)
{
    auto next = state();
    next.password = password;
    next.passwordError = _validatePassword(password);
    setState(std::move(next));
}

void LoginFormNotifier::togglePasswordVisibility()
{
    auto next = state();
    next.obscurePassword = !next.obscurePassword;
    setState(std::move(next));
}

void LoginFormNotifier::toggleRememberMe()
{
    auto next = state();
    next.rememberMe = !next.rememberMe;
    setState(std::move(next));
}

QCoro::Task<> LoginFormNotifier::submit()
{
    if (!LoginFormStateX::isValid(state()))
        co_return;
    // The form may be discarded while the sign-in runs (the gate replaces its window); keep
    // this notifier alive until the coroutine ends. Its publications are then no-ops.
    auto self = shared_from_this();
    auto submitting = state();
    submitting.isSubmitting = true;
    submitting.generalError.reset();
    setState(submitting);

    std::optional<QString> failure;
    try {
        auto auth = m_ref.readNotifier(authStateProvider);
        co_await auth->signInWithEmail(submitting.email, submitting.password);
        const AuthState outcome = m_ref.read(authStateProvider);
        auto done = state();
        done.isSubmitting = false;
        if (const auto* error = outcome.errorMessage())
            done.generalError = *error;
        setState(std::move(done));
        co_return;
    } catch (...) {
        failure = QStringLiteral("Login failed: ") + errorText(std::current_exception());
    }
    auto done = state();
    done.isSubmitting = false;
    done.generalError = failure;
    setState(std::move(done));
}

} // namespace korvane
