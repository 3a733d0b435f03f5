#include "admin/features/auth/screens/signup_screen.h"

#include "admin/features/auth/providers/signup_form_provider.h"
#include "admin/features/auth/widgets/auth_window_parts.h"
#include "admin/ui/navigation/focus_on_show.h"
#include "admin/ui/navigation/page_stack.h"
#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/ui/theme/win98_checkbox.h"
#include "admin/ui/theme/win98_text_field.h"

#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QVBoxLayout>

namespace korvane {

SignupScreen::SignupScreen(ProviderContainer& container, QWidget* parent)
    : AuthFormScreen(container, 720, QStringLiteral("person_add"), QStringLiteral("KORVANE ADMIN - SIGN UP"), parent)
{
    titleBar()->addButton(_buildTitleBarButton([this] { close(); }));
    addBody([this] { return buildBody(); });

    rebuild();

    // Keyboard: open on the first field; Enter in a field signs up when SIGN UP would; Escape
    // closes as "X" does.
    focusOnShow(this, m_fullName->lineEdit());
    submitOnEnter({m_fullName, emailField(), passwordField(), m_confirm}, [this] {
        const SignupFormState form = this->container().read(signupFormProvider);
        if (SignupFormStateX::isValid(form) && !form.isSubmitting &&
            !this->container().read(authStateProvider).isAuthenticated())
            this->container().readNotifier(signupFormProvider)->submit();
    });
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this, [this] { close(); });
    escape->setContext(Qt::WidgetWithChildrenShortcut);
}

AuthTitleBarButton* SignupScreen::_buildTitleBarButton(std::function<void()> action)
{
    return new AuthTitleBarButton(QStringLiteral("X"), std::move(action), titleBar());
}

void SignupScreen::close()
{
    auto* stack = PageStack::of(this);
    if (stack && stack->currentWidget() == this)
        stack->popPage();
}

QWidget* SignupScreen::buildBody()
{
    QVBoxLayout* col = nullptr;
    auto* content = newContent(&col);
    col->addWidget(buildHeadingBox(QStringLiteral("Create Admin Account"), content));
    col->addSpacing(24);

    auto* panel = buildFormPanel(content);
    auto* form = panel->contentLayout();
    ProviderContainer& c = container();

    m_fullName = new Win98TextField(
        QStringLiteral("Full Name:"), QStringLiteral("Jan Kowalski"),
        [&c](const QString& text) { c.readNotifier(signupFormProvider)->setFullName(text); }, {}, panel);
    form->addWidget(m_fullName);
    form->addSpacing(16);

    addEmailField(
        form, [&c](const QString& text) { c.readNotifier(signupFormProvider)->setEmail(text); }, panel);
    addPasswordField(
        form, [&c](const QString& text) { c.readNotifier(signupFormProvider)->setPassword(text); },
        [&c] { c.readNotifier(signupFormProvider)->togglePasswordVisibility(); }, panel);
    form->addSpacing(16);

    m_confirm = newPasswordField(
        QStringLiteral("Confirm Password:"),
        [&c](const QString& text) { c.readNotifier(signupFormProvider)->setConfirmPassword(text); },
        [&c] { c.readNotifier(signupFormProvider)->toggleConfirmPasswordVisibility(); }, &m_confirmVisibility, panel);
    form->addWidget(m_confirm);
    form->addSpacing(16);

    // Opens no window: the policy is reached from the sign-in window.
    m_privacy = new Win98Checkbox(
        QStringLiteral("I agree to the Privacy Policy"), false,
        [&c](bool) { c.readNotifier(signupFormProvider)->togglePrivacyAcceptance(); },
        Win98TextStyle{12, 400, QColor(Win98AdminTheme::navy)}, panel);
    QFont underlined = m_privacy->labelWidget()->font();
    underlined.setUnderline(true);
    m_privacy->labelWidget()->setFont(underlined);
    form->addWidget(m_privacy);

    addMessageBox(form, panel);
    m_login = addActions(
        form, QStringLiteral("SIGN UP"), QStringLiteral("Sign up with Google"),
        QStringLiteral("Already have account? "), QStringLiteral("Login"), [this] { close(); }, panel);

    col->addWidget(panel);
    col->addStretch(1);
    return content;
}

void SignupScreen::build()
{
    const SignupFormState form = watch(signupFormProvider);
    // Once signed in (this sign-up succeeded), SIGN UP has nothing left to do.
    const bool signedIn = watch(authStateProvider).isAuthenticated();

    m_fullName->setErrorText(form.fullNameError);
    emailField()->setErrorText(form.emailError);
    passwordField()->setErrorText(form.passwordError);
    m_confirm->setErrorText(form.confirmPasswordError);
    passwordField()->setObscureText(!form.obscurePassword);
    m_confirm->setObscureText(!form.obscureConfirmPassword);
    setVisibilityIcon(passwordVisibilityButton(), form.obscurePassword);
    setVisibilityIcon(m_confirmVisibility, form.obscureConfirmPassword);

    m_privacy->setValue(form.acceptedPrivacy);
    QPalette pal = m_privacy->labelWidget()->palette();
    pal.setColor(QPalette::WindowText, QColor(form.acceptedPrivacy ? Win98AdminTheme::black : Win98AdminTheme::navy));
    m_privacy->labelWidget()->setPalette(pal);

    showGeneralError(form.generalError);
    ProviderContainer& c = container();
    showSubmit(SignupFormStateX::isValid(form) && !form.isSubmitting && !signedIn, form.isSubmitting,
               [&c] { c.readNotifier(signupFormProvider)->submit(); });
}

} // namespace korvane
