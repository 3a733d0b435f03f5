#include "admin/features/auth/models/signup_form_state.h"

#include "admin/features/auth/models/form_text.h"

#include <QStringList>

namespace korvane {

QString SignupFormState::toString() const
{
    using form_text::field;
    const QStringList fields{
        field("fullName", fullName),
        field("email", email),
        field("acceptedPrivacy", acceptedPrivacy),
        field("isSubmitting", isSubmitting),
        field("obscurePassword", obscurePassword),
        field("obscureConfirmPassword", obscureConfirmPassword),
        field("fullNameError", fullNameError),
        field("emailError", emailError),
        field("passwordError", passwordError),
        field("confirmPasswordError", confirmPasswordError),
        field("generalError", generalError),
    };
    return QStringLiteral("SignupFormState(") + fields.join(QStringLiteral(", ")) + QLatin1Char(')');
}

size_t qHash(const SignupFormState& s, size_t seed)
{
    seed = qHashMulti(seed, s.fullName, s.email, s.password, s.confirmPassword, s.acceptedPrivacy, s.isSubmitting,
                      s.obscurePassword, s.obscureConfirmPassword);
    for (const auto* e : {&s.fullNameError, &s.emailError, &s.passwordError, &s.confirmPasswordError, &s.generalError})
        seed = form_text::hashOptional(*e, seed);
    return seed;
}

bool SignupFormStateX::isValid(const SignupFormState& s)
{
    return !s.fullName.isEmpty() && !s.email.isEmpty() && !s.password.isEmpty() && !s.confirmPassword.isEmpty() &&
           s.acceptedPrivacy && !s.fullNameError && !s.emailError && !s.passwordError && !s.confirmPasswordError;
}

} // namespace korvane
