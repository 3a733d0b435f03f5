#include "admin/features/auth/models/login_form_state.h"

#include "admin/features/auth/models/form_text.h"

#include <QStringList>

namespace korvane {

QString LoginFormState::toString() const
{
    using form_text::field;
    const QStringList fields{
        field("email", email),
        field("rememberMe", rememberMe),
        field("isSubmitting", isSubmitting),
        field("obscurePassword", obscurePassword),
        field("emailError", emailError),
        field("passwordError", passwordError),
        field("generalError", generalError),
    };
    return QStringLiteral("LoginFormState(") + fields.join(QStringLiteral(", ")) + QLatin1Char(')');
}

size_t qHash(const LoginFormState& s, size_t seed)
{
    seed = qHashMulti(seed, s.email, s.password, s.rememberMe, s.isSubmitting, s.obscurePassword);
    for (const auto* e : {&s.emailError, &s.passwordError, &s.generalError})
        seed = form_text::hashOptional(*e, seed);
    return seed;
}

bool LoginFormStateX::isValid(const LoginFormState& s)
{
    return !s.email.isEmpty() && !s.password.isEmpty() && !s.emailError && !s.passwordError;
}

} // namespace korvane
