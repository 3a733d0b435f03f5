#pragma once

#include "admin/features/auth/models/login_form_state.h"
#include "admin/features/auth/providers/auth_form_notifier.h"

#include <QCoroTask>
#include <memory>

namespace korvane {

// Owns the sign-in form: validates as the administrator types and runs the sign-in.
class LoginFormNotifier : public AuthFormNotifier<LoginFormState> {
public:
    explicit LoginFormNotifier(state::Ref ref);

    void setEmail(const QString& email);
    void setPassword(const QString& password);
    void togglePasswordVisibility();
    void toggleRememberMe();
    // Signs in through AuthNotifier when the form is valid; any message comes back as
    // generalError. Never throws.
    QCoro::Task<> submit();

    // The e-mail rule of both forms: none when the address passes.
    static std::optional<QString> _validateEmail(const QString& email);
    static std::optional<QString> _validatePassword(const QString& password);
};

inline const state::StateNotifierProvider<LoginFormNotifier> loginFormProvider{
    "loginFormProvider", [](state::Ref& ref) { return std::make_shared<LoginFormNotifier>(ref); },
    state::Dispose::AutoDispose};

} // namespace korvane
