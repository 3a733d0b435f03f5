#include "admin/features/quick_actions/quick_action_sections.h"

#include "admin/ui/theme/plain_text.h"
#include "admin/ui/theme/material_icons.h"
#include "admin/ui/theme/snack_bar.h"
#include "admin/ui/theme/themed_button.h"
#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/ui/theme/win98_button.h"
#include "admin/ui/theme/win98_text_field.h"
#include "admin/ui/widgets/flow_layout.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace korvane {

namespace {

QLabel* textLabel(const QString& text, QWidget* parent, int px = 12, int weight = 400,
                  const QColor& color = QColor(Win98AdminTheme::black))
{
    auto* l = plainLabel(text, parent);
    l->setFont(Win98AdminTheme::font(px, weight));
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, color);
    l->setPalette(pal);
    return l;
}

// A plain-text field sized to show lines lines of the theme's body text.
QPlainTextEdit* multiLineField(int lines, const QString& hint, QWidget* parent)
{
    auto* field = new QPlainTextEdit(parent);
    field->setFont(Win98AdminTheme::font(12));
    field->setPlaceholderText(hint);
    field->setTabChangesFocus(true);
    const QFontMetrics fm(field->font());
    const int frame = 2 * field->frameWidth() + 2 * static_cast<int>(field->document()->documentMargin());
    field->setFixedHeight(lines * fm.lineSpacing() + frame + 4);
    return field;
}

} // namespace

// ---------------------------------------------------------------- BroadcastSection

BroadcastSection::BroadcastSection(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(textLabel(QStringLiteral("Send in-app message to all active users:"), this));
    m_message = multiLineField(3, QStringLiteral("Enter broadcast message..."), this);
    m_message->setObjectName(QStringLiteral("broadcastField"));
    column->addWidget(m_message);
    m_send = new Win98Button(
        QStringLiteral("Send Broadcast"),
        [this] {
            showSnackBar(this, QStringLiteral("Broadcast sent to all users"), SnackBarKind::Success, 4000);
            m_message->clear();
        },
        {QStringLiteral("campaign")}, this);
    column->addWidget(m_send, 0, Qt::AlignLeft);
}

// --------------------------------------------------------------- UserLookupSection

UserLookupSection::UserLookupSection(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(textLabel(QStringLiteral("Find user by email or ID:"), this));

    auto* searchRow = new QHBoxLayout;
    searchRow->setSpacing(8);
    m_query = new QLineEdit(this);
    keepWholeText(m_query);
    m_query->setObjectName(QStringLiteral("lookupField"));
    m_query->setFont(Win98AdminTheme::font(12));
    m_query->setPlaceholderText(QStringLiteral("Email or User ID..."));
    searchRow->addWidget(m_query, 1);
    // The lookup and the user actions are placeholders: enabled, without effect.
    searchRow->addWidget(new Win98Button(
        QStringLiteral("Search"), [] {}, {QStringLiteral("search")}, this));
    column->addLayout(searchRow);

    column->addWidget(textLabel(QStringLiteral("Quick user actions:"), this));
    auto* actions = new QWidget(this);
    auto* flow = new FlowLayout(actions, 8, 8);
    flow->addWidget(new Win98Button(
        QStringLiteral("Reset Password"), [] {}, {QStringLiteral("lock_reset")}, actions));
    flow->addWidget(new Win98Button(
        QStringLiteral("Refund"), [] {}, {QStringLiteral("money_off")}, actions));
    flow->addWidget(new Win98Button(
        QStringLiteral("Ban User"), [] {}, {QStringLiteral("block"), true}, actions));
    column->addWidget(actions);
}

// ----------------------------------------------------------------- KillSwitchDialog

KillSwitchDialog::KillSwitchDialog(QWidget* parent) : FramedDialog(parent)
{
    setObjectName(QStringLiteral("killSwitchDialog"));
    setWindowTitle(QStringLiteral("KILL SWITCH"));
    setModal(true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(Win98AdminTheme::silver));
    pal.setColor(QPalette::WindowText, QColor(Win98AdminTheme::black));
    setPalette(pal);

    const QColor red(Win98AdminTheme::danger);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(0);

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    auto* icon = new QLabel(this);
    icon->setFixedSize(24, 24);
    icon->setPixmap(materialPixmap(QStringLiteral("warning"), 24, red));
    titleRow->addWidget(icon);
    auto* title = textLabel(QStringLiteral("KILL SWITCH"), this, 16, 700);
    title->setObjectName(QStringLiteral("dialogTitle"));
    titleRow->addWidget(title, 1);
    column->addLayout(titleRow);
    column->addSpacing(16);

    column->addWidget(textLabel(QStringLiteral("This will immediately disable the app for ALL users."), this, 13));
    column->addSpacing(8);
    column->addWidget(textLabel(QStringLiteral("Users will see: \"App is under maintenance\""), this, 13));
    column->addSpacing(16);
    column->addWidget(textLabel(QStringLiteral("Are you absolutely sure?"), this, 13, 700, red));
    column->addSpacing(24);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);
    m_cancel = new ThemedButton(QStringLiteral("Cancel"), ThemedButton::Kind::Text, this);
    m_activate = new ThemedButton(QStringLiteral("ACTIVATE KILL SWITCH"), ThemedButton::Kind::Raised, this);
    m_activate->setColors(red, QColor(Win98AdminTheme::white));
    actions->addWidget(m_cancel);
    actions->addWidget(m_activate);
    column->addLayout(actions);

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_activate, &QPushButton::clicked, this, &QDialog::accept);
    setMinimumWidth(320);
}

} // namespace korvane
