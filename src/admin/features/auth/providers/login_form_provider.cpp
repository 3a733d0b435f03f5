#include "admin/features/auth/providers/login_form_provider.h"

#include <QRegularExpression>

namespace korvane {

LoginFormNotifier::LoginFormNotifier(state::Ref ref) : AuthFormNotifier(std::move(ref)) {}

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
    edit([&](LoginFormState& s) {
        s.email = email;
        s.emailError = _validateEmail(email);
    });
}

void LoginFormNotifier::setPassword(const QString& password)
{
    edit([&](LoginFormState& s) {
        s.password = password;
        s.passwordError = _validatePassword(password);
    });
}

void LoginFormNotifier::togglePasswordVisibility()
{
    edit([](LoginFormState& s) { s.obscurePassword = !s.obscurePassword; });
}

void LoginFormNotifier::toggleRememberMe()
{
    edit([](LoginFormState& s) { s.rememberMe = !s.rememberMe; });
}

QCoro::Task<> LoginFormNotifier::submit()
{
    return runSubmit(
        LoginFormStateX::isValid(state()),
        [](AuthNotifier& auth, const LoginFormState& form) { return auth.signInWithEmail(form.email, form.password); },
        QStringLiteral("Login failed: "));
}

} // namespace korvane
