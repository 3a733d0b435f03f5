#include "admin/features/auth/widgets/auth_form_screen.h"

#include "admin/features/auth/providers/auth_provider.h"
#include "admin/features/auth/widgets/auth_window_parts.h"
#include "admin/ui/theme/google_sign_in_button.h"
#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/ui/theme/win98_auth_button.h"
#include "admin/ui/theme/win98_text_field.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvane {

namespace {
constexpr int kDialogWidth = 480;
constexpr int kGap = 16;
const QString kHiddenHint = QStringLiteral("\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022");
} // namespace

AuthFormScreen::AuthFormScreen(ProviderContainer& container, int dialogHeight, const QString& icon,
                               const QString& title, QWidget* parent)
    : ConsumerWidget(container, parent)
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    auto* frame = new AuthScreenFrame(kDialogWidth, dialogHeight, this);
    root->addWidget(frame);

    m_dialogLayout = frame->dialog()->contentLayout();
    m_titleBar = new AuthTitleBar(icon, title, frame->dialog());
    m_dialogLayout->addWidget(m_titleBar);
}

void AuthFormScreen::addBody(const std::function<QWidget*()>& makeContent)
{
    m_body = buildBodyScroll(m_titleBar->parentWidget());
    m_body->setWidget(makeContent());
    m_dialogLayout->addWidget(m_body, 1);
}

QWidget* AuthFormScreen::newContent(QVBoxLayout** column)
{
    return buildBodyContent(QColor(Win98AdminTheme::silver), 24, column);
}

void AuthFormScreen::addEmailField(QVBoxLayout* form, std::function<void(const QString&)> onChanged, QWidget* panel)
{
    m_email = new Win98TextField(
        QStringLiteral("Email:"), QStringLiteral("admin@korvane.app"), std::move(onChanged),
        {.obscureText = false, .suffixIcon = nullptr, .keyboardType = Win98KeyboardType::EmailAddress, .errorText = {}},
        panel);
    form->addWidget(m_email);
    form->addSpacing(kGap);
}

Win98TextField* AuthFormScreen::newPasswordField(const QString& label, std::function<void(const QString&)> onChanged,
                                                 std::function<void()> onToggle, QToolButton** visibility,
                                                 QWidget* panel)
{
    *visibility = buildVisibilityButton(std::move(onToggle), panel);
    return new Win98TextField(
        label, kHiddenHint, std::move(onChanged),
        {.obscureText = true, .suffixIcon = *visibility, .keyboardType = Win98KeyboardType::Text, .errorText = {}},
        panel);
}

void AuthFormScreen::addPasswordField(QVBoxLayout* form, std::function<void(const QString&)> onChanged,
                                      std::function<void()> onToggle, QWidget* panel)
{
    m_password =
        newPasswordField(QStringLiteral("Password:"), std::move(onChanged), std::move(onToggle), &m_visibility, panel);
    form->addWidget(m_password);
}

void AuthFormScreen::addMessageBox(QVBoxLayout* form, QWidget* panel)
{
    m_messageGap = new QWidget(panel);
    m_messageGap->setFixedHeight(kGap);
    form->addWidget(m_messageGap);
    m_messageBox = buildMessageBox(&m_messageText, panel);
    form->addWidget(m_messageBox);
    form->addSpacing(kGap);
}

AuthLink* AuthFormScreen::addActions(QVBoxLayout* form, const QString& submitText, const QString& googleText,
                                     const QString& prompt, const QString& linkText, std::function<void()> onLink,
                                     QWidget* panel)
{
    m_submit = new Win98AuthButton(submitText, nullptr, {.isLoading = false, .width = {}, .height = 40}, panel);
    form->addWidget(m_submit);
    form->addSpacing(kGap);
    form->addWidget(buildOrSeparator(panel));
    form->addSpacing(kGap);

    ProviderContainer& c = container();
    m_google = new GoogleSignInButton(
        googleText,
        [&c] {
            // Not awaited: the gate follows the sign-in state.
            c.readNotifier(authStateProvider)->signInWithGoogle();
        },
        panel);
    form->addWidget(m_google);
    form->addSpacing(kGap);

    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    row->addStretch(1);
    row->addWidget(authLabel(prompt, 12, 400, QColor(Win98AdminTheme::black), panel));
    auto* link = AuthLink::navyLink(linkText, std::move(onLink), panel);
    row->addWidget(link);
    row->addStretch(1);
    form->addLayout(row);
    return link;
}

void AuthFormScreen::submitOnEnter(const QList<Win98TextField*>& fields, std::function<void()> submitIfAllowed)
{
    for (Win98TextField* field : fields)
        connect(field->lineEdit(), &QLineEdit::returnPressed, this, submitIfAllowed);
}

void AuthFormScreen::showGeneralError(const std::optional<QString>& message)
{
    m_messageGap->setVisible(message.has_value());
    m_messageBox->setVisible(message.has_value());
    m_messageText->setText(message.value_or(QString()));
}

void AuthFormScreen::showSubmit(bool canSubmit, bool submitting, std::function<void()> submit)
{
    m_submit->setOnPressed(canSubmit ? std::move(submit) : std::function<void()>());
    m_submit->setLoading(submitting);
}

} // namespace korvane
