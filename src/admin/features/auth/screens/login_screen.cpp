#include "admin/features/auth/screens/login_screen.h"

#include "admin/ui/navigation/focus_on_show.h"
#include "admin/ui/navigation/page_stack.h"
#include "admin/ui/theme/google_sign_in_button.h"
#include "admin/ui/theme/material_icons.h"
#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/ui/theme/win98_auth_button.h"
#include "admin/ui/theme/win98_checkbox.h"
#include "admin/ui/theme/win98_text_field.h"
#include "admin/features/auth/providers/auth_provider.h"
#include "admin/features/auth/providers/login_form_provider.h"
#include "admin/features/auth/screens/privacy_policy_screen.h"
#include "admin/features/auth/screens/signup_screen.h"
#include "admin/features/auth/widgets/auth_window_parts.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvane {

namespace {
const QColor kBlack(Win98AdminTheme::black);

void addGap(QVBoxLayout* layout, int px)
{
    layout->addSpacing(px);
}
} // namespace

LoginScreen::LoginScreen(ProviderContainer& container, QWidget* parent) : ConsumerWidget(container, parent)
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    auto* frame = new AuthScreenFrame(480, 640, this);
    root->addWidget(frame);

    auto* dialog = frame->dialog()->contentLayout();
    m_titleBar = new AuthTitleBar(QStringLiteral("lock"), QStringLiteral("KORVANE ADMIN - LOGIN"), frame->dialog());
    // Decoration only: none of the three does anything.
    m_titleBar->addButton(_buildTitleBarButton(QStringLiteral("_"), std::nullopt));
    m_titleBar->addButton(_buildTitleBarButton(QStringLiteral("\u25A1"), std::nullopt));
    m_titleBar->addButton(_buildTitleBarButton(QStringLiteral("X"), [] {}));
    dialog->addWidget(m_titleBar);

    m_body = new QScrollArea(frame->dialog());
    m_body->setFrameShape(QFrame::NoFrame);
    m_body->setWidgetResizable(true);
    m_body->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_body->setWidget(buildBody());
    dialog->addWidget(m_body, 1);
    dialog->addWidget(buildFooter());

    rebuild();

    // Keyboard: open on the e-mail field; Enter in a field logs in when LOGIN would. The form
    // state decides, not the button, which is only redrawn on the next build.
    focusOnShow(this, m_email->lineEdit());
    for (Win98TextField* field : {m_email, m_password})
        connect(field->lineEdit(), &QLineEdit::returnPressed, this, [this] {
            const LoginFormState form = this->container().read(loginFormProvider);
            if (LoginFormStateX::isValid(form) && !form.isSubmitting)
                this->container().readNotifier(loginFormProvider)->submit();
        });
}

AuthTitleBarButton* LoginScreen::_buildTitleBarButton(const QString& character,
                                                      std::optional<std::function<void()>> action)
{
    return new AuthTitleBarButton(character, action.value_or(nullptr), m_titleBar);
}

QWidget* LoginScreen::buildBody()
{
    auto* content = new QWidget;
    content->setAutoFillBackground(true);
    QPalette pal = content->palette();
    pal.setColor(QPalette::Window, QColor(Win98AdminTheme::silver));
    content->setPalette(pal);
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(24, 24, 24, 24);
    col->setSpacing(0);

    auto* logo = new AuthBox({QColor(Win98AdminTheme::white), 2, kBlack, false, {}}, content);
    logo->setFixedSize(120, 120);
    auto* logoText = authLabel(QStringLiteral("KORVANE"), 20, 700, kBlack, logo);
    logoText->setAlignment(Qt::AlignCenter);
    logo->contentLayout()->addWidget(logoText);
    col->addWidget(logo, 0, Qt::AlignHCenter);
    addGap(col, 24);
    col->addWidget(buildHeadingBox(QStringLiteral("Admin Panel - Login"), content));
    addGap(col, 24);

    auto* panel = buildFormPanel(content);
    auto* form = panel->contentLayout();
    ProviderContainer& c = container();

    m_email = new Win98TextField(
        QStringLiteral("Email:"), QStringLiteral("admin@korvane.app"),
        [&c](const QString& text) { c.readNotifier(loginFormProvider)->setEmail(text); },
        {.obscureText = false, .suffixIcon = nullptr, .keyboardType = Win98KeyboardType::EmailAddress, .errorText = {}},
        panel);
    form->addWidget(m_email);
    addGap(form, 16);

    m_visibility =
        buildVisibilityButton([&c] { c.readNotifier(loginFormProvider)->togglePasswordVisibility(); }, panel);
    m_password = new Win98TextField(
        QStringLiteral("Password:"), QStringLiteral("\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022"),
        [&c](const QString& text) { c.readNotifier(loginFormProvider)->setPassword(text); },
        {.obscureText = true, .suffixIcon = m_visibility, .keyboardType = Win98KeyboardType::Text, .errorText = {}},
        panel);
    form->addWidget(m_password);
    addGap(form, 12);

    m_rememberMe = new Win98Checkbox(
        QStringLiteral("Remember me"), false, [&c](bool) { c.readNotifier(loginFormProvider)->toggleRememberMe(); },
        std::nullopt, panel);
    form->addWidget(m_rememberMe);

    m_messageGap = new QWidget(panel);
    m_messageGap->setFixedHeight(16);
    form->addWidget(m_messageGap);
    m_messageBox = buildMessageBox(&m_messageText, panel);
    form->addWidget(m_messageBox);
    addGap(form, 16);

    m_login =
        new Win98AuthButton(QStringLiteral("LOGIN"), nullptr, {.isLoading = false, .width = {}, .height = 40}, panel);
    form->addWidget(m_login);
    addGap(form, 16);
    form->addWidget(buildOrSeparator(panel));
    addGap(form, 16);

    m_google = new GoogleSignInButton(
        QStringLiteral("Sign in with Google"),
        [&c] {
            // Not awaited: the gate follows the sign-in state.
            c.readNotifier(authStateProvider)->signInWithGoogle();
        },
        panel);
    form->addWidget(m_google);
    addGap(form, 16);

    auto* signUpRow = new QHBoxLayout;
    signUpRow->setSpacing(0);
    signUpRow->addStretch(1);
    signUpRow->addWidget(authLabel(QStringLiteral("Don't have account? "), 12, 400, kBlack, panel));
    m_signUp = AuthLink::navyLink(
        QStringLiteral("Sign up"),
        [this] {
            if (auto* stack = PageStack::of(this))
                stack->pushPage(new SignupScreen(container()));
        },
        panel);
    signUpRow->addWidget(m_signUp);
    signUpRow->addStretch(1);
    form->addLayout(signUpRow);
    col->addWidget(panel);
    addGap(col, 16);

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

    m_email->setErrorText(form.emailError);
    m_password->setErrorText(form.passwordError);
    // obscurePassword true means the text is shown.
    m_password->setObscureText(!form.obscurePassword);
    setVisibilityIcon(m_visibility, form.obscurePassword);
    m_rememberMe->setValue(form.rememberMe);

    m_messageGap->setVisible(form.generalError.has_value());
    m_messageBox->setVisible(form.generalError.has_value());
    m_messageText->setText(form.generalError.value_or(QString()));

    const bool canSubmit = LoginFormStateX::isValid(form) && !form.isSubmitting;
    ProviderContainer& c = container();
    m_login->setOnPressed(canSubmit ? std::function<void()>([&c] { c.readNotifier(loginFormProvider)->submit(); })
                                    : std::function<void()>());
    m_login->setLoading(form.isSubmitting);
}

} // namespace korvane
