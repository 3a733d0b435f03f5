#pragma once

#include <QHashFunctions>
#include <QString>
#include <optional>

namespace korvane {

// Everything the sign-in window shows. A value: notifiers publish changed copies.
struct LoginFormState {
    QString email;
    QString password;
    bool rememberMe = false;
    bool isSubmitting = false;
    // While false the password field hides its text; while true it shows it.
    bool obscurePassword = false;
    std::optional<QString> emailError;
    std::optional<QString> passwordError;
    std::optional<QString> generalError;

    bool operator==(const LoginFormState&) const = default;

    // "LoginFormState(email: …, …)"; the password is never part of it.
    QString toString() const;
};

size_t qHash(const LoginFormState& s, size_t seed = 0);

struct LoginFormStateX {
    // Both fields filled and free of validation messages.
    static bool isValid(const LoginFormState& s);
};

} // namespace korvane
