#pragma once

#include "admin/ui/consumer/consumer_widget.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace korvane {

class AuthBox;
class AuthLink;
class AuthTitleBar;
class GoogleSignInButton;
class Win98AuthButton;
class Win98TextField;

// What the sign-in and sign-up windows share: the 480-pixel dialog with its title bar and
// scrolled silver body, the e-mail and password fields, the box of generalError, the submit and
// Google buttons and the prompt-and-link row under them. Subclasses build the body between these
// pieces, in the order the keyboard walks it.
class AuthFormScreen : public ConsumerWidget {
    Q_OBJECT
public:
    AuthTitleBar* titleBar() const { return m_titleBar; }
    Win98TextField* emailField() const { return m_email; }
    Win98TextField* passwordField() const { return m_password; }
    QToolButton* passwordVisibilityButton() const { return m_visibility; }
    // The message box of generalError and its text.
    AuthBox* messageBox() const { return m_messageBox; }
    QLabel* messageText() const { return m_messageText; }
    GoogleSignInButton* googleButton() const { return m_google; }
    QScrollArea* body() const { return m_body; }

protected:
    AuthFormScreen(ProviderContainer& container, int dialogHeight, const QString& icon, const QString& title,
                   QWidget* parent);

    // The dialog's column: title bar first, then what the subclass adds.
    QVBoxLayout* dialogLayout() const { return m_dialogLayout; }
    // The scrolled body; makeContent runs once the scroll area exists.
    void addBody(const std::function<QWidget*()>& makeContent);
    // Silver content with 24 pixels of margin; *column receives its layout.
    static QWidget* newContent(QVBoxLayout** column);

    void addEmailField(QVBoxLayout* form, std::function<void(const QString&)> onChanged, QWidget* panel);
    // A hidden-text field with its visibility button as suffix.
    Win98TextField* newPasswordField(const QString& label, std::function<void(const QString&)> onChanged,
                                     std::function<void()> onToggle, QToolButton** visibility, QWidget* panel);
    void addPasswordField(QVBoxLayout* form, std::function<void(const QString&)> onChanged,
                          std::function<void()> onToggle, QWidget* panel);
    // 16 pixels (shown with the box) and the box of generalError.
    void addMessageBox(QVBoxLayout* form, QWidget* panel);
    // The submit button, "OR", the Google button and the row of prompt and link, 16 pixels apart.
    // Answers the link.
    AuthLink* addActions(QVBoxLayout* form, const QString& submitText, const QString& googleText, const QString& prompt,
                         const QString& linkText, std::function<void()> onLink, QWidget* panel);
    // Enter in any of fields runs submitIfAllowed (the form state decides, not the button, which
    // is only redrawn on the next build).
    void submitOnEnter(const QList<Win98TextField*>& fields, std::function<void()> submitIfAllowed);

    void showGeneralError(const std::optional<QString>& message);
    // The submit button runs submit while canSubmit, and spins while submitting.
    void showSubmit(bool canSubmit, bool submitting, std::function<void()> submit);

    Win98AuthButton* submitButton() const { return m_submit; }

private:
    AuthTitleBar* m_titleBar = nullptr;
    QVBoxLayout* m_dialogLayout = nullptr;
    QScrollArea* m_body = nullptr;
    Win98TextField* m_email = nullptr;
    Win98TextField* m_password = nullptr;
    QToolButton* m_visibility = nullptr;
    AuthBox* m_messageBox = nullptr;
    QWidget* m_messageGap = nullptr;
    QLabel* m_messageText = nullptr;
    Win98AuthButton* m_submit = nullptr;
    GoogleSignInButton* m_google = nullptr;
};

} // namespace korvane
