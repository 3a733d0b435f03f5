#include "admin/features/auth/screens/privacy_policy_screen.h"
#include "admin/ui/theme/theme_colours.h"

#include "admin/ui/navigation/focus_on_show.h"
#include "admin/ui/navigation/page_stack.h"
#include "admin/ui/theme/reading_scroll_area.h"
#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/ui/theme/win98_auth_button.h"
#include "admin/features/auth/widgets/auth_window_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

namespace korvane {

using namespace theme_colours;

namespace {
const QString kContactEmail = QStringLiteral("privacy@korvane.app");

QString bullet(const QString& text)
{
    return QStringLiteral("\u2022 ") + text;
}

QWidget* divider(QWidget* parent)
{
    auto* holder = new QWidget(parent);
    auto* l = new QVBoxLayout(holder);
    l->setContentsMargins(0, 8, 0, 8);
    auto* line = new AuthBox({QColor(Win98AdminTheme::grey), 0, {}, false, {}}, holder);
    line->setFixedHeight(1);
    l->addWidget(line);
    return holder;
}
} // namespace

PrivacyPolicyScreen::PrivacyPolicyScreen(QWidget* parent) : QWidget(parent)
{
    build();
}

void PrivacyPolicyScreen::close()
{
    auto* stack = PageStack::of(this);
    if (stack && stack->currentWidget() == this)
        stack->popPage();
}

QWidget* PrivacyPolicyScreen::_buildSection(const QString& heading, const QStringList& lines, QWidget* parent)
{
    auto* section = new QWidget(parent);
    auto* col = new QVBoxLayout(section);
    col->setContentsMargins(0, 0, 0, 16);
    col->setSpacing(0);
    auto* title = authLabel(heading, 14, 700, kBlack, section);
    col->addWidget(title);
    col->addSpacing(8);
    for (const QString& line : lines) {
        auto* text = authLabel(line, 12, 400, kBlack, section);
        text->setWordWrap(true);
        text->setContentsMargins(8, 0, 0, 4);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        col->addWidget(text);
    }
    return section;
}

void PrivacyPolicyScreen::build()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    auto* frame = new AuthScreenFrame(640, 720, this);
    root->addWidget(frame);
    auto* dialog = frame->dialog()->contentLayout();

    m_titleBar = new AuthTitleBar(QStringLiteral("privacy_tip"), QStringLiteral("KORVANE ADMIN - PRIVACY POLICY"),
                                  frame->dialog());
    m_titleBar->addButton(new AuthTitleBarButton(
        QStringLiteral("X"), [this] { close(); }, m_titleBar));
    dialog->addWidget(m_titleBar);

    // The white sunken box keeps its place; only its content scrolls.
    auto* margin = new QWidget(frame->dialog());
    auto* marginLayout = new QVBoxLayout(margin);
    // 16 pixels on every side, the bottom too: the footer's own padding comes below it.
    marginLayout->setContentsMargins(16, 16, 16, 16);
    auto* box = new AuthBox({QColor(Win98AdminTheme::white), 0, {}, true, {}}, margin);
    marginLayout->addWidget(box);
    dialog->addWidget(margin, 1);

    // Text alone: the box is a Tab stop of its own, so the keyboard scrolls it.
    auto* body = new ReadingScrollArea(box);
    body->setObjectName(QStringLiteral("privacyText"));
    body->setFrameShape(QFrame::NoFrame);
    body->setWidgetResizable(true);
    body->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_body = body;
    box->contentLayout()->addWidget(m_body);

    QVBoxLayout* col = nullptr;
    auto* content = buildBodyContent(QColor(Win98AdminTheme::white), 16, &col);
    col->addWidget(authLabel(QStringLiteral("PRIVACY POLICY"), 20, 700, kBlack, content));
    col->addWidget(authLabel(QStringLiteral("Korvane Admin - Internal Dashboard"), 12, 400,
                             QColor(Win98AdminTheme::grey), content));
    col->addWidget(divider(content));

    const QList<std::pair<QString, QStringList>> sections{
        {QStringLiteral("1. Data We Collect"),
         {bullet(QStringLiteral("Email address (for authentication)")),
          bullet(QStringLiteral("Full name (for account identification)")),
          bullet(QStringLiteral("Google profile data (name, email, profile picture) when you sign in with Google")),
          bullet(QStringLiteral("Login times and session data"))}},
        {QStringLiteral("2. Why We Process Your Data"),
         {bullet(QStringLiteral("Authentication and access control (performance of a contract, GDPR Art. 6(1)(b))")),
          bullet(QStringLiteral("System security and audit logging")),
          bullet(QStringLiteral("Internal administration"))}},
        {QStringLiteral("3. Data Storage & Security"),
         {bullet(QStringLiteral("Data is stored on Supabase servers in the EU region")),
          bullet(QStringLiteral("Passwords are protected with industry-standard algorithms (bcrypt/Argon2)")),
          bullet(QStringLiteral("HTTPS encryption for all data transmission")),
          bullet(QStringLiteral("Regular security audits and updates"))}},
        {QStringLiteral("4. Google OAuth - Third-Party Transfer"),
         {bullet(QStringLiteral("When you sign in with Google, your data is processed by Google LLC in the USA")),
          bullet(QStringLiteral("Google is certified under the EU-US Data Privacy Framework")),
          bullet(QStringLiteral("Standard Contractual Clauses (SCC) are in place")),
          bullet(QStringLiteral("Google's privacy policy: https://policies.google.com/privacy"))}},
        {QStringLiteral("5. Data Retention"),
         {bullet(QStringLiteral("Account data is kept while your account is active")),
          bullet(QStringLiteral("Login logs are kept for 90 days for security purposes")),
          bullet(QStringLiteral("Data of deleted accounts is permanently removed within 30 days"))}},
        {QStringLiteral("6. Your Rights (GDPR)"),
         {bullet(QStringLiteral("Right of access to your data (Art. 15)")),
          bullet(QStringLiteral("Right to erasure - \"right to be forgotten\" (Art. 17)")),
          bullet(QStringLiteral("Right to data portability (Art. 20)")),
          bullet(QStringLiteral("Right to object to processing (Art. 21)")),
          QStringLiteral("To exercise your rights, contact: ") + kContactEmail}},
        {QStringLiteral("7. Access Control"),
         {bullet(QStringLiteral("This is an internal administration tool")),
          bullet(QStringLiteral("Access is restricted to authorized personnel only")),
          bullet(QStringLiteral("New accounts may require administrator approval"))}},
        {QStringLiteral("8. Changes to This Policy"),
         {bullet(QStringLiteral("This policy may be updated from time to time")),
          bullet(QStringLiteral("Changes will be announced by email")),
          bullet(QStringLiteral("Last updated: December 28, 2025"))}},
    };
    for (const auto& [heading, lines] : sections)
        col->addWidget(_buildSection(heading, lines, content));

    col->addWidget(divider(content));
    col->addWidget(authLabel(QStringLiteral("Contact Information:"), 12, 700, kBlack, content));
    col->addSpacing(4);
    for (const QString& line : {QStringLiteral("Korvane Sp. z o.o."), QStringLiteral("Email: ") + kContactEmail,
                                QStringLiteral("Website: https://korvane.app")})
        col->addWidget(authLabel(line, 12, 400, kBlack, content));
    col->addStretch(1);
    m_body->setWidget(content);

    auto* footer = new QWidget(frame->dialog());
    auto* footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(16, 16, 16, 16);
    m_close = new Win98AuthButton(
        QStringLiteral("CLOSE"), [this] { close(); }, {.isLoading = false, .width = 120, .height = 32}, footer);
    footerRow->addStretch(1);
    footerRow->addWidget(m_close);
    footerRow->addStretch(1);
    dialog->addWidget(footer);

    // Keyboard: open on the text, so the arrows scroll it at once; Escape closes as "X" does.
    focusOnShow(this, m_body);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this, [this] { close(); });
    escape->setContext(Qt::WidgetWithChildrenShortcut);
}

} // namespace korvane
