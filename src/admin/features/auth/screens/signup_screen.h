#pragma once

#include "admin/ui/consumer/consumer_widget.h"

#include <functional>

class QLabel;
class QScrollArea;
class QToolButton;

namespace korvane {

class AuthBox;
class AuthLink;
class AuthTitleBar;
class AuthTitleBarButton;
class GoogleSignInButton;
class Win98AuthButton;
class Win98Checkbox;
class Win98TextField;

// The sign-up window, pushed above the gate. It does not follow the sign-in state: after a
// successful sign-up it stays open over the main window until closed with "X" or "Login".
class SignupScreen : public ConsumerWidget {
    Q_OBJECT
public:
    explicit SignupScreen(ProviderContainer& container, QWidget* parent = nullptr);

    AuthTitleBar* titleBar() const { return m_titleBar; }
    Win98TextField* fullNameField() const { return m_fullName; }
    Win98TextField* emailField() const { return m_email; }
    Win98TextField* passwordField() const { return m_password; }
    Win98TextField* confirmPasswordField() const { return m_confirm; }
    QToolButton* passwordVisibilityButton() const { return m_visibility; }
    QToolButton* confirmVisibilityButton() const { return m_confirmVisibility; }
    Win98Checkbox* privacyBox() const { return m_privacy; }
    AuthBox* messageBox() const { return m_messageBox; }
    QLabel* messageText() const { return m_messageText; }
    Win98AuthButton* signUpButton() const { return m_submit; }
    GoogleSignInButton* googleButton() const { return m_google; }
    AuthLink* loginLink() const { return m_login; }
    QScrollArea* body() const { return m_body; }

protected:
    void build() override;

private:
    AuthTitleBarButton* _buildTitleBarButton(std::function<void()> action);
    QWidget* buildBody();
    void close();

    AuthTitleBar* m_titleBar = nullptr;
    QScrollArea* m_body = nullptr;
    Win98TextField* m_fullName = nullptr;
    Win98TextField* m_email = nullptr;
    Win98TextField* m_password = nullptr;
    Win98TextField* m_confirm = nullptr;
    QToolButton* m_visibility = nullptr;
    QToolButton* m_confirmVisibility = nullptr;
    Win98Checkbox* m_privacy = nullptr;
    AuthBox* m_messageBox = nullptr;
    QWidget* m_messageGap = nullptr;
    QLabel* m_messageText = nullptr;
    Win98AuthButton* m_submit = nullptr;
    GoogleSignInButton* m_google = nullptr;
    AuthLink* m_login = nullptr;
};

} // namespace korvane
