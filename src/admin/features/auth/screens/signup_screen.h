#pragma once

#include "admin/features/auth/widgets/auth_form_screen.h"

#include <functional>

namespace korvane {

class AuthTitleBarButton;
class Win98Checkbox;

// The sign-up window, pushed above the gate. It does not follow the sign-in state: after a
// successful sign-up it stays open over the main window until closed with "X" or "Login".
class SignupScreen : public AuthFormScreen {
    Q_OBJECT
public:
    explicit SignupScreen(ProviderContainer& container, QWidget* parent = nullptr);

    Win98TextField* fullNameField() const { return m_fullName; }
    Win98TextField* confirmPasswordField() const { return m_confirm; }
    QToolButton* confirmVisibilityButton() const { return m_confirmVisibility; }
    Win98Checkbox* privacyBox() const { return m_privacy; }
    Win98AuthButton* signUpButton() const { return submitButton(); }
    AuthLink* loginLink() const { return m_login; }

protected:
    void build() override;

private:
    AuthTitleBarButton* _buildTitleBarButton(std::function<void()> action);
    QWidget* buildBody();
    void close();

    Win98TextField* m_fullName = nullptr;
    Win98TextField* m_confirm = nullptr;
    QToolButton* m_confirmVisibility = nullptr;
    Win98Checkbox* m_privacy = nullptr;
    AuthLink* m_login = nullptr;
};

} // namespace korvane
