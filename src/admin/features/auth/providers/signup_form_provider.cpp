#include "admin/features/auth/providers/signup_form_provider.h"

#include "admin/features/auth/providers/login_form_provider.h"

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

SignupFormNotifier::SignupFormNotifier(state::Ref ref) : AuthFormNotifier(std::move(ref)) {}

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
    edit([&](SignupFormState& s) {
        s.fullName = fullName;
        s.fullNameError = _validateFullName(fullName);
    });
}

void SignupFormNotifier::setEmail(const QString& email)
{
    edit([&](SignupFormState& s) {
        s.email = email;
        s.emailError = LoginFormNotifier::_validateEmail(email);
    });
}

void SignupFormNotifier::setPassword(const QString& password)
{
    edit([&](SignupFormState& s) {
        s.password = password;
        s.passwordError = _validatePassword(password);
        s.confirmPasswordError = confirmationError(password, s.confirmPassword);
    });
}

void SignupFormNotifier::setConfirmPassword(const QString& confirmPassword)
{
    edit([&](SignupFormState& s) {
        s.confirmPassword = confirmPassword;
        s.confirmPasswordError = confirmationError(s.password, confirmPassword);
    });
}

void SignupFormNotifier::togglePasswordVisibility()
{
    edit([](SignupFormState& s) { s.obscurePassword = !s.obscurePassword; });
}

void SignupFormNotifier::toggleConfirmPasswordVisibility()
{
    edit([](SignupFormState& s) { s.obscureConfirmPassword = !s.obscureConfirmPassword; });
}

void SignupFormNotifier::togglePrivacyAcceptance()
{
    edit([](SignupFormState& s) { s.acceptedPrivacy = !s.acceptedPrivacy; });
}

QCoro::Task<> SignupFormNotifier::submit()
{
    // An account made here has already signed in: a second SIGN UP would only be refused as
    // "already registered", and that refusal would replace the signed-in state by an error.
    const bool valid = SignupFormStateX::isValid(state());
    return runSubmit(
        valid && !ref().read(authStateProvider).isAuthenticated(),
        [](AuthNotifier& auth, const SignupFormState& form) {
            return auth.signUpWithEmail(form.email, form.password, form.fullName);
        },
        QStringLiteral("Signup failed: "));
}

} // namespace korvane
