#include "admin/features/auth/screens/signup_screen.h"

#include "admin/ui/navigation/focus_on_show.h"
#include "admin/ui/navigation/page_stack.h"
#include "admin/ui/theme/google_sign_in_button.h"
#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/ui/theme/win98_auth_button.h"
#include "admin/ui/theme/win98_checkbox.h"
#include "admin/ui/theme/win98_text_field.h"
#include "admin/features/auth/providers/auth_provider.h"
#include "admin/features/auth/providers/signup_form_provider.h"
#include "admin/features/auth/widgets/auth_window_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvane {

namespace {
const QColor kBlack(Win98AdminTheme::black);
const QString kHiddenHint = QStringLiteral("\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022");
} // namespace

SignupScreen::SignupScreen(ProviderContainer& container, QWidget* parent) : ConsumerWidget(container, parent)
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    auto* frame = new AuthScreenFrame(480, 720, this);
    root->addWidget(frame);

    auto* dialog = frame->dialog()->contentLayout();
    m_titleBar =
        new AuthTitleBar(QStringLiteral("person_add"), QStringLiteral("KORVANE ADMIN - SIGN UP"), frame->dialog());
    m_titleBar->addButton(_buildTitleBarButton([this] { close(); }));
    dialog->addWidget(m_titleBar);

    m_body = new QScrollArea(frame->dialog());
    m_body->setFrameShape(QFrame::NoFrame);
    m_body->setWidgetResizable(true);
    m_body->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_body->setWidget(buildBody());
    dialog->addWidget(m_body, 1);

    rebuild();

    // Keyboard: open on the first field; Enter in a field signs up when SIGN UP would (the form
    // state decides, the button is only redrawn on the next build); Escape closes as "X" does.
    focusOnShow(this, m_fullName->lineEdit());
    for (Win98TextField* field : {m_fullName, m_email, m_password, m_confirm})
        connect(field->lineEdit(), &QLineEdit::returnPressed, this, [this] {
            const SignupFormState form = this->container().read(signupFormProvider);
            if (SignupFormStateX::isValid(form) && !form.isSubmitting)
                this->container().readNotifier(signupFormProvider)->submit();
        });
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this, [this] { close(); });
    escape->setContext(Qt::WidgetWithChildrenShortcut);
}

AuthTitleBarButton* SignupScreen::_buildTitleBarButton(std::function<void()> action)
{
    return new AuthTitleBarButton(QStringLiteral("X"), std::move(action), m_titleBar);
}

void SignupScreen::close()
{
    auto* stack = PageStack::of(this);
    if (stack && stack->currentWidget() == this)
        stack->popPage();
}

QWidget* SignupScreen::buildBody()
{
    auto* content = new QWidget;
    content->setAutoFillBackground(true);
    QPalette pal = content->palette();
    pal.setColor(QPalette::Window, QColor(Win98AdminTheme::silver));
    content->setPalette(pal);
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(24, 24, 24, 24);
    col->setSpacing(0);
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

    m_email = new Win98TextField(
        QStringLiteral("Email:"), QStringLiteral("admin@korvane.app"),
        [&c](const QString& text) { c.readNotifier(signupFormProvider)->setEmail(text); },
        {.obscureText = false, .suffixIcon = nullptr, .keyboardType = Win98KeyboardType::EmailAddress, .errorText = {}},
        panel);
    form->addWidget(m_email);
    form->addSpacing(16);

    m_visibility =
        buildVisibilityButton([&c] { c.readNotifier(signupFormProvider)->togglePasswordVisibility(); }, panel);
    m_password = new Win98TextField(
        QStringLiteral("Password:"), kHiddenHint,
        [&c](const QString& text) { c.readNotifier(signupFormProvider)->setPassword(text); },
        {.obscureText = true, .suffixIcon = m_visibility, .keyboardType = Win98KeyboardType::Text, .errorText = {}},
        panel);
    form->addWidget(m_password);
    form->addSpacing(16);

    m_confirmVisibility =
        buildVisibilityButton([&c] { c.readNotifier(signupFormProvider)->toggleConfirmPasswordVisibility(); }, panel);
    m_confirm = new Win98TextField(
        QStringLiteral("Confirm Password:"), kHiddenHint,
        [&c](const QString& text) { c.readNotifier(signupFormProvider)->setConfirmPassword(text); },
        {.obscureText = true,
         .suffixIcon = m_confirmVisibility,
         .keyboardType = Win98KeyboardType::Text,
         .errorText = {}},
        panel);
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

    m_messageGap = new QWidget(panel);
    m_messageGap->setFixedHeight(16);
    form->addWidget(m_messageGap);
    m_messageBox = buildMessageBox(&m_messageText, panel);
    form->addWidget(m_messageBox);
    form->addSpacing(16);

    m_submit =
        new Win98AuthButton(QStringLiteral("SIGN UP"), nullptr, {.isLoading = false, .width = {}, .height = 40}, panel);
    form->addWidget(m_submit);
    form->addSpacing(16);
    form->addWidget(buildOrSeparator(panel));
    form->addSpacing(16);

    m_google = new GoogleSignInButton(
        QStringLiteral("Sign up with Google"), [&c] { c.readNotifier(authStateProvider)->signInWithGoogle(); }, panel);
    form->addWidget(m_google);
    form->addSpacing(16);

    auto* loginRow = new QHBoxLayout;
    loginRow->setSpacing(0);
    loginRow->addStretch(1);
    loginRow->addWidget(authLabel(QStringLiteral("Already have account? "), 12, 400, kBlack, panel));
    m_login = AuthLink::navyLink(
        QStringLiteral("Login"), [this] { close(); }, panel);
    loginRow->addWidget(m_login);
    loginRow->addStretch(1);
    form->addLayout(loginRow);

    col->addWidget(panel);
    col->addStretch(1);
    return content;
}

void SignupScreen::build()
{
    const SignupFormState form = watch(signupFormProvider);

    m_fullName->setErrorText(form.fullNameError);
    m_email->setErrorText(form.emailError);
    m_password->setErrorText(form.passwordError);
    m_confirm->setErrorText(form.confirmPasswordError);
    m_password->setObscureText(!form.obscurePassword);
    m_confirm->setObscureText(!form.obscureConfirmPassword);
    setVisibilityIcon(m_visibility, form.obscurePassword);
    setVisibilityIcon(m_confirmVisibility, form.obscureConfirmPassword);

    m_privacy->setValue(form.acceptedPrivacy);
    QPalette pal = m_privacy->labelWidget()->palette();
    pal.setColor(QPalette::WindowText, QColor(form.acceptedPrivacy ? Win98AdminTheme::black : Win98AdminTheme::navy));
    m_privacy->labelWidget()->setPalette(pal);

    m_messageGap->setVisible(form.generalError.has_value());
    m_messageBox->setVisible(form.generalError.has_value());
    m_messageText->setText(form.generalError.value_or(QString()));

    const bool canSubmit = SignupFormStateX::isValid(form) && !form.isSubmitting;
    ProviderContainer& c = container();
    m_submit->setOnPressed(canSubmit ? std::function<void()>([&c] { c.readNotifier(signupFormProvider)->submit(); })
                                     : std::function<void()>());
    m_submit->setLoading(form.isSubmitting);
}

} // namespace korvane
