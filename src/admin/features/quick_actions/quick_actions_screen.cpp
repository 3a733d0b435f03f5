#include "admin/features/quick_actions/quick_actions_screen.h"

#include "admin/ui/theme/plain_text.h"
#include "admin/ui/theme/confirm_dialog.h"
#include "admin/ui/theme/material_icons.h"
#include "admin/ui/theme/snack_bar.h"
#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/ui/theme/win98_button.h"
#include "admin/ui/theme/win98_group_box.h"
#include "admin/ui/theme/win98_page_header.h"
#include "admin/ui/theme/win98_panel.h"
#include "admin/ui/theme/win98_text_field.h"
#include "admin/ui/widgets/data_table.h"
#include "admin/ui/widgets/page_widgets.h"
#include "admin/ui/widgets/pill_label.h"
#include "admin/features/quick_actions/quick_action_sections.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace korvane {

const QString QuickActionsScreen::sampleAdmin = QStringLiteral("admin@korvane.app");

namespace {

// A 1-pixel grey line with some air above and below.
QWidget* divider()
{
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("divider"));
    auto* l = new QVBoxLayout(holder);
    l->setContentsMargins(0, 7, 0, 8);
    auto* line = new QWidget(holder);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, QColor(Win98AdminTheme::grey));
    line->setPalette(pal);
    l->addWidget(line);
    return holder;
}

Win98GroupBox* group(const QString& title, const QList<QWidget*>& rows)
{
    auto* box = new Win98GroupBox(title, nullptr);
    for (QWidget* w : rows)
        box->contentLayout()->addWidget(w);
    return box;
}

// Two group boxes of equal width, side by side and top-aligned.
QWidget* band(QWidget* left, QWidget* right)
{
    auto* w = new QWidget;
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    for (QWidget* box : {left, right}) {
        QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        policy.setHorizontalStretch(1);
        box->setSizePolicy(policy);
        row->addWidget(box, 1, Qt::AlignTop);
    }
    return w;
}

} // namespace

QColor quickActionStatusColor(const QString& status)
{
    return QColor(status.contains(QLatin1String("Active"), Qt::CaseSensitive) ? Win98AdminTheme::errorRed
                                                                              : Win98AdminTheme::success);
}

QuickActionsScreen::QuickActionsScreen(ProviderContainer& container, QWidget* parent)
    : ConsumerWidget(container, parent)
{
    setObjectName(QStringLiteral("QuickActionsScreen"));
    setSilverBackground(this);
    auto* column = makeColumn(this);

    const QColor red(Win98AdminTheme::danger);
    auto* header = new Win98PageHeader(QStringLiteral("bolt"), QStringLiteral("Quick Actions"), this);
    header->setIconColor(QColor(Win98AdminTheme::warning));
    auto* caution = new QWidget;
    auto* cautionRow = new QHBoxLayout(caution);
    cautionRow->setContentsMargins(8, 0, 0, 0);
    cautionRow->setSpacing(4);
    cautionRow->addWidget(makeIconLabel(QStringLiteral("warning"), 16, red));
    cautionRow->addWidget(makeLabel(QStringLiteral("Use with caution - actions affect all users"), 11, 400, red));
    header->addLeading(caution);
    column->addWidget(header);

    auto* body = new QWidget;
    setSilverBackground(body);
    auto* bands = new QVBoxLayout(body);
    bands->setContentsMargins(8, 8, 8, 8);
    bands->setSpacing(8);

    auto* emergency = group(
        QStringLiteral("EMERGENCY CONTROLS"),
        {_buildDangerAction(QStringLiteral("KILL SWITCH"),
                            QStringLiteral("Immediately disable all app functionality. Users will see maintenance "
                                           "message."),
                            QStringLiteral("power_settings_new"), QStringLiteral("ACTIVATE KILL SWITCH"),
                            [this] { _showKillSwitchDialog(); }),
         divider(),
         _buildDangerAction(QStringLiteral("Disable Cloud Sync"),
                            QStringLiteral("Stop all cloud synchronization. Data stays local only."),
                            QStringLiteral("sync_disabled"), QStringLiteral("Disable Sync"),
                            [this] {
                                _showConfirmDialog(QStringLiteral("Disable Cloud Sync"),
                                                   QStringLiteral("All users will be disconnected from cloud sync."));
                            }),
         divider(),
         _buildDangerAction(QStringLiteral("Disable New Signups"),
                            QStringLiteral("Prevent new user registrations. Existing users unaffected."),
                            QStringLiteral("person_off"), QStringLiteral("Disable Signups"), [this] {
                                _showConfirmDialog(QStringLiteral("Disable Signups"),
                                                   QStringLiteral("New users will not be able to register."));
                            })});
    auto* forceUpdate = group(QStringLiteral("FORCE UPDATE"),
                              {_buildAction(QStringLiteral("Force Update (Soft)"),
                                            QStringLiteral("Show update dialog on next app open. Users can dismiss."),
                                            QStringLiteral("system_update"), QStringLiteral("Send Soft Update"),
                                            [this] { _showUpdateDialog(false); }),
                               divider(),
                               _buildDangerAction(QStringLiteral("Force Update (Hard)"),
                                                  QStringLiteral("Block app usage until update. Cannot be dismissed."),
                                                  QStringLiteral("update"), QStringLiteral("Send Hard Update"),
                                                  [this] { _showUpdateDialog(true); })});
    bands->addWidget(band(emergency, forceUpdate));

    m_broadcast = new BroadcastSection;
    m_lookup = new UserLookupSection;
    bands->addWidget(band(new Win98GroupBox(QStringLiteral("BROADCAST MESSAGE"), m_broadcast),
                          new Win98GroupBox(QStringLiteral("USER LOOKUP"), m_lookup)));

    m_history = new DataTable(
        {QStringLiteral("Time"), QStringLiteral("Action"), QStringLiteral("Admin"), QStringLiteral("Status")});
    m_history->addRow(_buildHistoryRow(QStringLiteral("2025-12-20 10:30"), QStringLiteral("Force Update (Soft)"),
                                       QStringLiteral("Sent")));
    m_history->addRow(_buildHistoryRow(QStringLiteral("2025-12-19 15:45"), QStringLiteral("Broadcast Message"),
                                       QStringLiteral("Delivered")));
    m_history->addRow(_buildHistoryRow(QStringLiteral("2025-12-18 08:00"), QStringLiteral("Kill Switch"),
                                       QStringLiteral("Activated (2h)")));
    m_history->addRow(_buildHistoryRow(QStringLiteral("2025-12-15 12:00"), QStringLiteral("Disable Signups"),
                                       QStringLiteral("Active 3d")));
    bands->addWidget(new Win98GroupBox(QStringLiteral("RECENT QUICK ACTIONS"), new Win98Panel(m_history)));
    bands->addStretch(1);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);

    rebuild();
}

QWidget* QuickActionsScreen::_buildAction(const QString& title, const QString& description, const QString& icon,
                                          const QString& buttonLabel, std::function<void()> onPressed, bool isDanger)
{
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("actionRow"));
    w->setProperty("text", title);
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(makeIconLabel(icon, 32, QColor(isDanger ? Win98AdminTheme::danger : Win98AdminTheme::navy)), 0,
                   Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(makeLabel(title, 13, 700, QColor(Win98AdminTheme::black)));
    QLabel* details = makeLabel(description, 11, 400, QColor(Win98AdminTheme::grey));
    details->setWordWrap(true);
    texts->addWidget(details);
    row->addLayout(texts, 1);

    row->addWidget(new Win98Button(buttonLabel, std::move(onPressed), {QString(), isDanger}), 0, Qt::AlignVCenter);
    return w;
}

QWidget* QuickActionsScreen::_buildDangerAction(const QString& title, const QString& description, const QString& icon,
                                                const QString& buttonLabel, std::function<void()> onPressed)
{
    return _buildAction(title, description, icon, buttonLabel, std::move(onPressed), true);
}

ConfirmDialog* QuickActionsScreen::_showConfirmDialog(const QString& title, const QString& message)
{
    QPointer<QuickActionsScreen> self(this);
    return ConfirmDialog::ask(this, {title, message}, [self, title] {
        if (self)
            showSnackBar(self, title + QStringLiteral(" executed"), SnackBarKind::Warning);
    });
}

KillSwitchDialog* QuickActionsScreen::_showKillSwitchDialog()
{
    auto* dialog = new KillSwitchDialog(window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QuickActionsScreen> self(this);
    connect(dialog, &QDialog::accepted, this, [self] {
        if (self)
            showSnackBar(self, QStringLiteral("KILL SWITCH ACTIVATED"), SnackBarKind::Error, 4000);
    });
    dialog->open();
    return dialog;
}

ConfirmDialog* QuickActionsScreen::_showUpdateDialog(bool isHard)
{
    ConfirmDialogOptions options;
    options.title = isHard ? QStringLiteral("Force Hard Update") : QStringLiteral("Force Soft Update");
    options.confirmLabel = QStringLiteral("Send Update");
    options.destructive = isHard;
    QPointer<QuickActionsScreen> self(this);
    ConfirmDialog* dialog = ConfirmDialog::ask(this, options, [self, isHard] {
        if (!self)
            return;
        if (isHard)
            showSnackBar(self, QStringLiteral("Hard update request sent"), SnackBarKind::Error);
        else
            showSnackBar(self, QStringLiteral("Soft update request sent"), SnackBarKind::Success);
    });
    // Fresh, empty fields on every opening; what is typed is never read and goes with the dialog.
    auto* versionCaption = plainLabel(QStringLiteral("Minimum Version (e.g., 2.1.0)"), dialog);
    versionCaption->setFont(Win98AdminTheme::font(12));
    auto* version = new QLineEdit(dialog);
    keepWholeText(version);
    version->setObjectName(QStringLiteral("minimumVersionField"));
    version->setFont(Win98AdminTheme::font(12));
    auto* messageCaption = plainLabel(QStringLiteral("Update Message"), dialog);
    messageCaption->setFont(Win98AdminTheme::font(12));
    auto* message = new QPlainTextEdit(dialog);
    message->setObjectName(QStringLiteral("updateMessageField"));
    message->setFont(Win98AdminTheme::font(12));
    message->setTabChangesFocus(true);
    message->setFixedHeight(2 * message->fontMetrics().lineSpacing() + 2 * message->frameWidth() +
                            2 * static_cast<int>(message->document()->documentMargin()) + 4);
    dialog->contentLayout()->addWidget(versionCaption);
    dialog->contentLayout()->addWidget(version);
    dialog->contentLayout()->addSpacing(8);
    dialog->contentLayout()->addWidget(messageCaption);
    dialog->contentLayout()->addWidget(message);
    dialog->setMinimumWidth(400);
    return dialog;
}

QList<QWidget*> QuickActionsScreen::_buildHistoryRow(const QString& time, const QString& action, const QString& status)
{
    auto* timeCell = plainLabel(time);
    timeCell->setFont(monoFont(12));
    auto* actionCell = plainLabel(action);
    actionCell->setFont(Win98AdminTheme::font(12));
    auto* adminCell = plainLabel(sampleAdmin);
    adminCell->setFont(Win98AdminTheme::font(12));
    PillLabelStyle pill;
    pill.background = quickActionStatusColor(status);
    pill.foreground = QColor(Win98AdminTheme::white);
    pill.pixelSize = 10;
    pill.bold = false;
    return {timeCell, actionCell, adminCell, new PillLabel(status, pill)};
}

} // namespace korvane
