#include "admin/features/users/users_screen.h"
#include "admin/ui/theme/theme_colours.h"

#include "admin/ui/providers/admin_data_providers.h"
#include "admin/ui/theme/confirm_dialog.h"
#include "admin/ui/theme/progress_spinner.h"
#include "admin/ui/theme/snack_bar.h"
#include "admin/ui/theme/themed_button.h"
#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/ui/theme/win98_button.h"
#include "admin/ui/theme/win98_page_header.h"
#include "admin/ui/theme/win98_panel.h"
#include "admin/ui/theme/win98_text_field.h"
#include "admin/ui/widgets/page_widgets.h"
#include "admin/features/record_table/record_table.h"
#include "core/database/app_database.h"
#include "core/database/user_tables.h"
#include "core/platform/debug_console.h"
#include "core/providers/app_providers.h"

#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <sqlite3.h>

namespace korvane {

using namespace theme_colours;

namespace {

// The reason a write was refused, in words an administrator can act on.
QString writeFailureText(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const SqliteException& e) {
        switch (e.extendedCode()) {
        case SQLITE_CONSTRAINT_FOREIGNKEY:
            return QStringLiteral("The user still has records (such as weight entries) that refer to them.");
        case SQLITE_CONSTRAINT_PRIMARYKEY:
        case SQLITE_CONSTRAINT_UNIQUE:
            return QStringLiteral("A user with this id already exists.");
        default:
            break;
        }
        switch (e.primaryCode()) {
        case SQLITE_READONLY:
            return QStringLiteral("The database file is read-only.");
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return QStringLiteral("Another program is using the database file. Try again.");
        case SQLITE_FULL:
            return QStringLiteral("The disk is full.");
        default:
            return QStringLiteral("The database refused the change: ") + e.sqliteMessage();
        }
    } catch (const InvalidDataException& e) {
        return QStringLiteral("The values were refused: ") + e.message();
    } catch (...) {
        return QStringLiteral("The change could not be saved: ") + errorText(std::current_exception());
    }
}

// An empty field stores NULL; any other text is stored as typed.
std::optional<QString> fieldValue(const Win98TextField* field)
{
    const QString text = field->text();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

std::vector<RecordColumn<UserProfile>> userColumns()
{
    using C = RecordColumn<UserProfile>;
    std::vector<C> columns;
    columns.push_back(cutColumn<UserProfile>(
        QStringLiteral("ID"), [](const UserProfile& u) { return u.id; }, UsersScreen::idLength));
    columns.push_back(
        C{QStringLiteral("Name"), [](const UserProfile& u) { return u.fullName.value_or(QStringLiteral("-")); }});
    columns.push_back(
        C{QStringLiteral("Email"), [](const UserProfile& u) { return u.email.value_or(QStringLiteral("-")); }});
    columns.push_back(C{QStringLiteral("Type"), [](const UserProfile& u) { return u.accountType.toUpper(); },
                        CellKind::Chip,
                        [](const UserProfile&) {
                            return ChipStyle{kNavy, Qt::white, 9, false};
                        }});
    columns.push_back(C{
        QStringLiteral("Onboarding"),
        [](const UserProfile& u) { return u.onboardingComplete ? QStringLiteral("DONE") : QStringLiteral("PENDING"); },
        CellKind::Chip,
        [](const UserProfile& u) {
            return ChipStyle{u.onboardingComplete ? kGreen : kOrange, Qt::white, 9, false};
        }});
    columns.push_back(C{QStringLiteral("Created"), [](const UserProfile& u) { return dateText(u.createdAt); }});
    C actions{QStringLiteral("Actions"), {}, CellKind::Actions};
    actions.actions = {CellAction{QStringLiteral("edit"), QStringLiteral("edit"), QColor(Win98AdminTheme::black)},
                       CellAction{QStringLiteral("delete"), QStringLiteral("delete"), kRed}};
    columns.push_back(actions);
    return columns;
}

// The two fields of the create and edit dialogs.
struct UserFields {
    Win98TextField* fullName;
    Win98TextField* email;
};

UserFields addUserFields(ConfirmDialog* dialog, const QString& fullName, const QString& email)
{
    auto* name = new Win98TextField(QStringLiteral("Full Name"), QString(), [](const QString&) {});
    name->setObjectName(QStringLiteral("fullNameField"));
    auto* mail = new Win98TextField(QStringLiteral("Email"), QString(), [](const QString&) {},
                                    {.keyboardType = Win98KeyboardType::EmailAddress});
    mail->setObjectName(QStringLiteral("emailField"));
    name->lineEdit()->setText(fullName);
    mail->lineEdit()->setText(email);
    dialog->contentLayout()->addWidget(name);
    dialog->contentLayout()->addWidget(mail);
    dialog->setMinimumWidth(400);
    return {name, mail};
}

ConfirmDialog* openDialog(QWidget* page, const ConfirmDialogOptions& options)
{
    ConfirmDialogOptions onSilver = options;
    onSilver.silver = true;
    auto* dialog = new ConfirmDialog(onSilver, page->window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    return dialog;
}

} // namespace

UsersScreen::UsersScreen(ProviderContainer& container, QWidget* parent) : ConsumerWidget(container, parent)
{
    setObjectName(QStringLiteral("UsersScreen"));
    setSilverBackground(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new Win98PageHeader(QStringLiteral("people"), QStringLiteral("User Management"));
    auto* refresh = new Win98Button(QStringLiteral("Refresh"), [this] { invalidate(allUsersProvider); },
                                    {QStringLiteral("refresh")});
    refresh->setObjectName(QStringLiteral("refreshButton"));
    auto* add = new Win98Button(QStringLiteral("Add User"), [this] { _showCreateUserDialog(); },
                                {QStringLiteral("person_add")});
    add->setObjectName(QStringLiteral("addUserButton"));
    header->addTrailing(refresh);
    header->addTrailing(add);
    column->addWidget(header);

    m_body = new QStackedWidget;
    m_loading = createLoadingView();
    m_body->addWidget(m_loading);

    m_error = makeLabel(QString(), 12);
    m_error->setObjectName(QStringLiteral("errorText"));
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    m_body->addWidget(m_error);

    m_empty = _buildEmptyState();
    m_body->addWidget(m_empty);

    m_table = new RecordTableView;
    // Long names or addresses are elided rather than pushing the edit and delete icons out of view.
    m_table->setKeepColumnsInView(true);
    m_table->setObjectName(QStringLiteral("usersTable"));
    m_model = new RecordTableModel<UserProfile>(userColumns());
    m_table->setRecordModel(m_model);
    connect(m_model, &RecordTableModelBase::listFailed, this, [this] { scheduleRebuild(); });
    connect(m_table, &RecordTableView::actionTriggered, this, &UsersScreen::_onAction);
    m_tablePanel = new QWidget;
    auto* tableColumn = new QVBoxLayout(m_tablePanel);
    tableColumn->setContentsMargins(16, 16, 16, 16);
    tableColumn->addWidget(new Win98Panel(m_table, {.sunken = true, .padding = QMargins(2, 2, 2, 2)}));
    m_body->addWidget(m_tablePanel);
    column->addWidget(m_body, 1);

    rebuild();
}

UsersScreen::~UsersScreen() = default;

QWidget* UsersScreen::_buildEmptyState()
{
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    l->addStretch(1);
    l->addWidget(makeIconLabel(QStringLiteral("people_outline"), 48, kGrey), 0, Qt::AlignHCenter);
    l->addSpacing(16);
    auto* text = makeLabel(QStringLiteral("No users found"), 14, 400, kGrey);
    l->addWidget(text, 0, Qt::AlignHCenter);
    l->addSpacing(16);
    auto* create = new Win98Button(QStringLiteral("Create First User"), [this] { _showCreateUserDialog(); },
                                   {QStringLiteral("person_add")});
    create->setObjectName(QStringLiteral("createFirstUserButton"));
    l->addWidget(create, 0, Qt::AlignHCenter);
    l->addStretch(1);
    return w;
}

QString UsersScreen::shownState() const
{
    QWidget* w = m_body->currentWidget();
    if (w == m_error)
        return QStringLiteral("error");
    if (w == m_empty)
        return QStringLiteral("empty");
    if (w == m_tablePanel)
        return QStringLiteral("table");
    return QStringLiteral("loading");
}

void UsersScreen::build()
{
    const auto users = watch(allUsersProvider);
    users.when(
        [&](const RowList<UserProfile>& rows) {
            if (const std::exception_ptr failure = rows.failure()) {
                m_error->setText(QStringLiteral("Error: ") + errorText(failure));
                m_body->setCurrentWidget(m_error);
                return;
            }
            if (rows.empty()) {
                m_body->setCurrentWidget(m_empty);
            } else {
                m_body->setCurrentWidget(m_tablePanel);
            }
            // A rebuild for the same list (nothing new arrived) keeps the table and its scroll place.
            if (!(rows == m_model->list()))
                m_model->setRows(rows);
        },
        [&](const std::exception_ptr&) {
            m_error->setText(QStringLiteral("Error: ") + users.errorText());
            m_body->setCurrentWidget(m_error);
        },
        [&] { m_body->setCurrentWidget(m_loading); });
}

void UsersScreen::_onAction(int row, const QString& action)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    const UserProfile user = m_model->row(row);
    if (action == QLatin1String("edit"))
        _showEditUserDialog(user);
    else if (action == QLatin1String("delete"))
        _showDeleteUserDialog(user);
}

QCoro::Task<> UsersScreen::_runWrite(ProviderContainer& container, QPointer<ConfirmDialog> dialog, Write write,
                                     std::vector<const state::ProviderBase*> invalidated)
{
    // The database lives as long as the container; the dialog may close meanwhile.
    const std::shared_ptr<AppDatabase> db = container.read(databaseProvider);
    if (dialog)
        dialog->confirmButton()->setEnabled(false);
    try {
        co_await write(*db);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        debugPrint(QStringLiteral("Unhandled Exception: ") + errorText(failure));
        // The dialog stays open with what was typed, so that the next click tries again; the
        // reason shows over it. Clicks made while the statement waited reach the dialog too,
        // not the page behind it.
        if (dialog) {
            dialog->confirmButton()->setEnabled(true);
            showSnackBar(dialog, writeFailureText(failure), SnackBarKind::Error);
        }
        co_return;
    }
    for (const state::ProviderBase* p : invalidated)
        container.invalidate(*p);
    if (dialog)
        dialog->accept();
}

ConfirmDialog* UsersScreen::_showCreateUserDialog()
{
    ConfirmDialog* dialog = openDialog(
        this,
        {.title = QStringLiteral("Create User"), .confirmLabel = QStringLiteral("Create"), .closeOnConfirm = false});
    dialog->setObjectName(QStringLiteral("createUserDialog"));
    const UserFields fields = addUserFields(dialog, QString(), QString());
    dialog->confirmButton()->setDefault(true); // Enter in a field creates
    ProviderContainer& c = container();
    connect(dialog, &ConfirmDialog::confirmed, dialog, [&c, dialog, fields] {
        UserProfilesCompanion values;
        values.email = fieldValue(fields.email);
        values.fullName = fieldValue(fields.fullName);
        const QString id = QString::number(DateTime::now().millisecondsSinceEpoch());
        _runWrite(c, dialog,
                  [id, values](AppDatabase& db) -> QCoro::Task<> {
                      const UserProfilesCompanion row = UserProfilesCompanion::insert(id, values);
                      co_await db.insert(db.userProfiles(), row);
                  },
                  {&allUsersProvider, &systemStatsProvider});
    });
    dialog->open();
    return dialog;
}

ConfirmDialog* UsersScreen::_showEditUserDialog(const UserProfile& user)
{
    ConfirmDialog* dialog = openDialog(
        this, {.title = QStringLiteral("Edit User"), .confirmLabel = QStringLiteral("Save"), .closeOnConfirm = false});
    dialog->setObjectName(QStringLiteral("editUserDialog"));
    const UserFields fields = addUserFields(dialog, user.fullName.value_or(QString()), user.email.value_or(QString()));
    dialog->confirmButton()->setDefault(true); // Enter in a field saves
    ProviderContainer& c = container();
    const QString id = user.id;
    connect(dialog, &ConfirmDialog::confirmed, dialog, [&c, dialog, fields, id] {
        UserProfilesCompanion values;
        values.email = fieldValue(fields.email);
        values.fullName = fieldValue(fields.fullName);
        _runWrite(c, dialog,
                  [id, values](AppDatabase& db) -> QCoro::Task<> { co_await db.update(db.userProfiles(), id, values); },
                  {&allUsersProvider});
    });
    dialog->open();
    return dialog;
}

ConfirmDialog* UsersScreen::_showDeleteUserDialog(const UserProfile& user)
{
    const QString name = user.fullName.value_or(user.id);
    ConfirmDialog* dialog =
        openDialog(this, {.title = QStringLiteral("Delete User"),
                          .message = QStringLiteral("Delete \"%1\"? This cannot be undone.").arg(name),
                          .confirmLabel = QStringLiteral("Delete"),
                          .destructive = true,
                          .closeOnConfirm = false});
    dialog->setObjectName(QStringLiteral("deleteUserDialog"));
    ProviderContainer& c = container();
    const QString id = user.id;
    connect(dialog, &ConfirmDialog::confirmed, dialog, [&c, dialog, id] {
        _runWrite(c, dialog, [id](AppDatabase& db) -> QCoro::Task<> { co_await db.deleteById(db.userProfiles(), id); },
                  {&allUsersProvider, &systemStatsProvider});
    });
    dialog->open();
    return dialog;
}

} // namespace korvane
