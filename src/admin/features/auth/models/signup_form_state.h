#pragma once

#include <QHashFunctions>
#include <QString>
#include <optional>

namespace korvane {

// Everything the sign-up window shows. A value: notifiers publish changed copies.
struct SignupFormState {
    QString fullName;
    QString email;
    QString password;
    QString confirmPassword;
    bool acceptedPrivacy = false;
    bool isSubmitting = false;
    // Same sense as in LoginFormState: false hides the text.
    bool obscurePassword = false;
    bool obscureConfirmPassword = false;
    std::optional<QString> fullNameError;
    std::optional<QString> emailError;
    std::optional<QString> passwordError;
    std::optional<QString> confirmPasswordError;
    std::optional<QString> generalError;

    bool operator==(const SignupFormState&) const = default;

    // "SignupFormState(fullName: …, …)"; neither password is part of it.
    QString toString() const;
};

size_t qHash(const SignupFormState& s, size_t seed = 0);

struct SignupFormStateX {
    // All four fields filled, privacy accepted and no validation message.
    static bool isValid(const SignupFormState& s);
};

} // namespace korvane
