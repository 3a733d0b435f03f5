#pragma once

#include "admin/features/auth/models/signup_form_state.h"
#include "admin/features/auth/providers/auth_form_notifier.h"

#include <QCoroTask>
#include <memory>

namespace korvane {

// Owns the sign-up form: validates as the administrator types and runs the sign-up.
class SignupFormNotifier : public AuthFormNotifier<SignupFormState> {
public:
    explicit SignupFormNotifier(state::Ref ref);

    void setFullName(const QString& fullName);
    void setEmail(const QString& email);
    void setPassword(const QString& password);
    void setConfirmPassword(const QString& confirmPassword);
    void togglePasswordVisibility();
    void toggleConfirmPasswordVisibility();
    void togglePrivacyAcceptance();
    // Signs up through AuthNotifier when the form is valid; any message comes back as
    // generalError. Never throws.
    QCoro::Task<> submit();

    static std::optional<QString> _validatePassword(const QString& password);
    static std::optional<QString> _validateFullName(const QString& fullName);
};

inline const state::StateNotifierProvider<SignupFormNotifier> signupFormProvider{
    "signupFormProvider", [](state::Ref& ref) { return std::make_shared<SignupFormNotifier>(ref); },
    state::Dispose::AutoDispose};

} // namespace korvane
