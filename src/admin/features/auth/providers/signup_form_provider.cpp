#include "admin/features/auth/providers/signup_form_provider.h"

#include "admin/features/auth/providers/auth_provider.h"
#include "admin/features/auth/providers/login_form_provider.h"
#include "core/foundation/errors.h"

#include <algorithm>

namespace korvane {

namespace {
bool containsIn(const QString& text, char16_t from, char16_t to)
{
    return std::any_of(text.cbegin(), text.cend(), [=](QChar c) { return c.unicode() >= from && c.unicode() <= to; });
}

std::optional<QString> confirmationError(const QString& password, const QString& confirmation)
{
    if (password == confirmation)
        return std::nullopt;
    return QStringLiteral("Passwords do not match");
}
} // namespace

SignupFormNotifier::SignupFormNotifier(state::Ref ref) : StateNotifier(SignupFormState{}), m_ref(std::move(ref)) {}

std::optional<QString> SignupFormNotifier::_validatePassword(const QString& password)
{
    if (password.isEmpty())
        return QStringLiteral("Password is required");
    if (password.size() < 8)
        return QStringLiteral("Minimum 8 characters required");
    // Only A-Z and 0-9 count, not other scripts' capitals or digits.
    if (!containsIn(password, u'A', u'Z'))
        return QStringLiteral("Must contain at least 1 uppercase letter");
    if (!containsIn(password, u'0', u'9'))
        return QStringLiteral("Must contain at least 1 number");
    return std::nullopt;
}

std::optional<QString> SignupFormNotifier::_validateFullName(const QString& fullName)
{
    if (fullName.isEmpty())
        return QStringLiteral("Full name is required");
    if (fullName.size() < 2)
        return QStringLiteral("Full name must be at least 2 characters");
    if (fullName.size() > 50)
        return QStringLiteral("Full name must be less than 50 characters");
    return std::nullopt;
}

void SignupFormNotifier::setFullName(const QString& fullName)
{
    auto next = state();
    next.fullName = fullName;
    next.fullNameError = _validateFullName(fullName);
    setState(std::move(next));
}

void SignupFormNotifier::setEmail(const QString& email)
{
    auto next = state();
    next.email = email;
    next.emailError = LoginFormNotifier::_validateEmail(email);
    setState(std::move(next));
}

void SignupFormNotifier::setPassword(const QString& password)
{
    auto next = state();
    next.password = password;
    next.passwordError = _validatePassword(password);
    next.confirmPasswordError = confirmationError(password, next.confirmPassword);
    setState(std::move(next));
}

void SignupFormNotifier::setConfirmPassword(const QString& confirmPassword)
{
    auto next = state();
    next.confirmPassword = confirmPassword;
    next.confirmPasswordError = confirmationError(next.password, confirmPassword);
    setState(std::move(next));
}

void SignupFormNotifier::togglePasswordVisibility()
{
    auto next = state();
    next.obscurePassword = !next.obscurePassword;
    setState(std::move(next));
}

void SignupFormNotifier::toggleConfirmPasswordVisibility()
{
    auto next = state();
    next.obscureConfirmPassword = !next.obscureConfirmPassword;
    setState(std::move(next));
}

void SignupFormNotifier::togglePrivacyAcceptance()
{
    auto next = state();
    next.acceptedPrivacy = !next.acceptedPrivacy;
    setState(std::move(next));
}

QCoro::Task<> SignupFormNotifier::submit()
{
    if (!SignupFormStateX::isValid(state()))
        co_return;
    auto self = shared_from_this();
    auto submitting = state();
    submitting.isSubmitting = true;
    submitting.generalError.reset();
    setState(submitting);

    std::optional<QString> failure;
    try {
        auto auth = m_ref.readNotifier(authStateProvider);
        co_await auth->signUpWithEmail(submitting.email, submitting.password, submitting.fullName);
        const AuthState outcome = m_ref.read(authStateProvider);
        auto done = state();
        done.isSubmitting = false;
        if (const auto* error = outcome.errorMessage())
            done.generalError = *error;
        setState(std::move(done));
        co_return;
    } catch (...) {
        failure = QStringLiteral("Signup failed: ") + errorText(std::current_exception());
    }
    auto done = state();
    done.isSubmitting = false;
    done.generalError = failure;
    setState(std::move(done));
}

} // namespace korvane
