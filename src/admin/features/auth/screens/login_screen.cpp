#include "admin/features/auth/screens/login_screen.h"
#include "admin/ui/theme/theme_colours.h"

#include "admin/features/auth/providers/auth_provider.h"
#include "admin/features/auth/providers/login_form_provider.h"
#include "admin/features/auth/screens/privacy_policy_screen.h"
#include "admin/features/auth/screens/signup_screen.h"
#include "admin/features/auth/widgets/auth_window_parts.h"
#include "admin/ui/navigation/focus_on_show.h"
#include "admin/ui/navigation/page_stack.h"
#include "admin/ui/theme/material_icons.h"
#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/ui/theme/win98_checkbox.h"
#include "admin/ui/theme/win98_text_field.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace korvane {

using namespace theme_colours;

namespace {
} // namespace

LoginScreen::LoginScreen(ProviderContainer& container, QWidget* parent)
    : AuthFormScreen(container, 640, QStringLiteral("lock"), QStringLiteral("KORVANE ADMIN - LOGIN"), parent)
{
    // Decoration only: none of the three does anything.
    titleBar()->addButton(_buildTitleBarButton(QStringLiteral("_"), std::nullopt));
    titleBar()->addButton(_buildTitleBarButton(QStringLiteral("\u25A1"), std::nullopt));
    titleBar()->addButton(_buildTitleBarButton(QStringLiteral("X"), [] {}));
    addBody([this] { return buildBody(); });
    dialogLayout()->addWidget(buildFooter());

    rebuild();

    // Keyboard: open on the e-mail field; Enter in a field logs in when LOGIN would.
    focusOnShow(this, emailField()->lineEdit());
    submitOnEnter({emailField(), passwordField()}, [this] {
        const LoginFormState form = this->container().read(loginFormProvider);
        if (LoginFormStateX::isValid(form) && !form.isSubmitting)
            this->container().readNotifier(loginFormProvider)->submit();
    });
}

AuthTitleBarButton* LoginScreen::_buildTitleBarButton(const QString& character,
                                                      std::optional<std::function<void()>> action)
{
    return new AuthTitleBarButton(character, action.value_or(nullptr), titleBar());
}

QWidget* LoginScreen::buildBody()
{
    QVBoxLayout* col = nullptr;
    auto* content = newContent(&col);

    auto* logo = new AuthBox({QColor(Win98AdminTheme::white), 2, kBlack, false, {}}, content);
    logo->setFixedSize(120, 120);
    auto* logoText = authLabel(QStringLiteral("KORVANE"), 20, 700, kBlack, logo);
    logoText->setAlignment(Qt::AlignCenter);
    logo->contentLayout()->addWidget(logoText);
    col->addWidget(logo, 0, Qt::AlignHCenter);
    col->addSpacing(24);
    col->addWidget(buildHeadingBox(QStringLiteral("Admin Panel - Login"), content));
    col->addSpacing(24);

    auto* panel = buildFormPanel(content);
    auto* form = panel->contentLayout();
    ProviderContainer& c = container();

    addEmailField(
        form, [&c](const QString& text) { c.readNotifier(loginFormProvider)->setEmail(text); }, panel);
    addPasswordField(
        form, [&c](const QString& text) { c.readNotifier(loginFormProvider)->setPassword(text); },
        [&c] { c.readNotifier(loginFormProvider)->togglePasswordVisibility(); }, panel);
    form->addSpacing(12);

    m_rememberMe = new Win98Checkbox(
        QStringLiteral("Remember me"), false, [&c](bool) { c.readNotifier(loginFormProvider)->toggleRememberMe(); },
        std::nullopt, panel);
    form->addWidget(m_rememberMe);

    addMessageBox(form, panel);
    m_signUp = addActions(
        form, QStringLiteral("LOGIN"), QStringLiteral("Sign in with Google"), QStringLiteral("Don't have account? "),
        QStringLiteral("Sign up"),
        [this] {
            if (auto* stack = PageStack::of(this))
                stack->pushPage(new SignupScreen(container()));
        },
        panel);
    col->addWidget(panel);
    col->addSpacing(16);

    auto* notice = new AuthBox({QColor(0xFFFFFFCC), 1, kBlack, false, QMargins(8, 8, 8, 8)}, content);
    auto* noticeRow = new QHBoxLayout;
    noticeRow->setSpacing(8);
    auto* info = new QLabel(notice);
    info->setPixmap(materialPixmap(QStringLiteral("info_outline"), 16, kBlack));
    info->setFixedSize(16, 16);
    noticeRow->addWidget(info);
    m_privacy = new AuthLink(
        QStringLiteral("By logging in, you agree to our Privacy Policy"),
        [this] {
            if (auto* stack = PageStack::of(this))
                stack->pushPage(new PrivacyPolicyScreen());
        },
        notice);
    m_privacy->setFont(Win98AdminTheme::font(11));
    m_privacy->setWordWrap(true);
    noticeRow->addWidget(m_privacy, 1);
    notice->contentLayout()->addLayout(noticeRow);
    col->addWidget(notice);
    col->addStretch(1);
    return content;
}

QWidget* LoginScreen::buildFooter()
{
    // A 2-pixel dark line along the top, then 8 pixels of padding.
    auto* footer = new AuthBox({QColor(Win98AdminTheme::authFace),
                                0,
                                {},
                                false,
                                QMargins(8, 8, 8, 8),
                                2,
                                QColor(Win98AdminTheme::authDarkEdge)},
                               nullptr);
    auto* text =
        authLabel(QStringLiteral("Korvane Admin v1.0.20 | Authorized Personnel Only"), 11, 400, kBlack, footer);
    text->setAlignment(Qt::AlignCenter);
    footer->contentLayout()->addWidget(text);
    return footer;
}

void LoginScreen::build()
{
    const LoginFormState form = watch(loginFormProvider);
    watch(authStateProvider);

    emailField()->setErrorText(form.emailError);
    passwordField()->setErrorText(form.passwordError);
    // obscurePassword true means the text is shown.
    passwordField()->setObscureText(!form.obscurePassword);
    setVisibilityIcon(passwordVisibilityButton(), form.obscurePassword);
    m_rememberMe->setValue(form.rememberMe);

    // A sign-out the service did not confirm is told here, unless the form has its own message.
    const std::optional<QString> signOutNotice = watch(signOutNoticeProvider);
    showGeneralError(form.generalError ? form.generalError : signOutNotice);
    ProviderContainer& c = container();
    showSubmit(LoginFormStateX::isValid(form) && !form.isSubmitting, form.isSubmitting,
               [&c] { c.readNotifier(loginFormProvider)->submit(); });
}

} // namespace korvane
