#pragma once

#include "admin/features/auth/widgets/auth_form_screen.h"

#include <functional>
#include <optional>

namespace korvane {

class AuthTitleBarButton;
class Win98Checkbox;

// The sign-in window shown by the gate while nobody is signed in: e-mail sign-in, Google
// sign-in, links to the sign-up window and to the privacy policy. Everything it shows comes
// from loginFormProvider; the typed text stays in the fields.
class LoginScreen : public AuthFormScreen {
    Q_OBJECT
public:
    explicit LoginScreen(ProviderContainer& container, QWidget* parent = nullptr);

    Win98Checkbox* rememberMeBox() const { return m_rememberMe; }
    Win98AuthButton* loginButton() const { return submitButton(); }
    AuthLink* signUpLink() const { return m_signUp; }
    AuthLink* privacyNotice() const { return m_privacy; }

protected:
    void build() override;

private:
    AuthTitleBarButton* _buildTitleBarButton(const QString& character, std::optional<std::function<void()>> action);
    QWidget* buildBody();
    QWidget* buildFooter();

    Win98Checkbox* m_rememberMe = nullptr;
    AuthLink* m_signUp = nullptr;
    AuthLink* m_privacy = nullptr;
};

} // namespace korvane
