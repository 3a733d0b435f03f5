#pragma once

#include "admin/ui/consumer/consumer_widget.h"

#include <functional>
#include <optional>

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

// The sign-in window shown by the gate while nobody is signed in: e-mail sign-in, Google
// sign-in, links to the sign-up window and to the privacy policy. Everything it shows comes
// from loginFormProvider; the typed text stays in the fields.
class LoginScreen : public ConsumerWidget {
    Q_OBJECT
public:
    explicit LoginScreen(ProviderContainer& container, QWidget* parent = nullptr);

    AuthTitleBar* titleBar() const { return m_titleBar; }
    Win98TextField* emailField() const { return m_email; }
    Win98TextField* passwordField() const { return m_password; }
    QToolButton* passwordVisibilityButton() const { return m_visibility; }
    Win98Checkbox* rememberMeBox() const { return m_rememberMe; }
    // The message box of generalError and its text.
    AuthBox* messageBox() const { return m_messageBox; }
    QLabel* messageText() const { return m_messageText; }
    Win98AuthButton* loginButton() const { return m_login; }
    GoogleSignInButton* googleButton() const { return m_google; }
    AuthLink* signUpLink() const { return m_signUp; }
    AuthLink* privacyNotice() const { return m_privacy; }
    QScrollArea* body() const { return m_body; }

protected:
    void build() override;

private:
    AuthTitleBarButton* _buildTitleBarButton(const QString& character, std::optional<std::function<void()>> action);
    QWidget* buildBody();
    QWidget* buildFooter();

    AuthTitleBar* m_titleBar = nullptr;
    QScrollArea* m_body = nullptr;
    Win98TextField* m_email = nullptr;
    Win98TextField* m_password = nullptr;
    QToolButton* m_visibility = nullptr;
    Win98Checkbox* m_rememberMe = nullptr;
    AuthBox* m_messageBox = nullptr;
    QWidget* m_messageGap = nullptr;
    QLabel* m_messageText = nullptr;
    Win98AuthButton* m_login = nullptr;
    GoogleSignInButton* m_google = nullptr;
    AuthLink* m_signUp = nullptr;
    AuthLink* m_privacy = nullptr;
};

} // namespace korvane
