#pragma once

#include "admin/ui/consumer/consumer_widget.h"
#include "core/state/async_value.h"

#include <QCoroTask>
#include <QPointer>
#include <vector>

class QLabel;
class QStackedWidget;

namespace korvane {

class AppDatabase;
class ConfirmDialog;
class RecordTableView;
class Win98TextField;
template <class Row> class RecordTableModel;
struct UserProfile;

// The users page: the profiles of allUsersProvider in a table, with the create, edit and delete
// dialogs that write user_profiles and invalidate the providers that show users.
class UsersScreen : public ConsumerWidget {
    Q_OBJECT
public:
    static constexpr int idLength = 8;

    explicit UsersScreen(ProviderContainer& container, QWidget* parent = nullptr);
    ~UsersScreen() override;

    // The dialogs (window-modal over the page's window; each deletes itself when closed).
    ConfirmDialog* _showCreateUserDialog();
    ConfirmDialog* _showEditUserDialog(const UserProfile& user);
    ConfirmDialog* _showDeleteUserDialog(const UserProfile& user);

    RecordTableView* table() const { return m_table; }
    const RecordTableModel<UserProfile>* model() const { return m_model; }
    // "loading", "error", "empty" or "table": what the body shows.
    QString shownState() const;
    QLabel* errorLabel() const { return m_error; }

protected:
    void build() override;

private:
    QWidget* _buildEmptyState();
    void _onAction(int row, const QString& action);

    // The write behind a dialog's confirming button: on success the providers are invalidated
    // and the dialog closes; a failure leaves it open with its fields, shows the reason over it and
    // goes to the debug console.
    using Write = std::function<QCoro::Task<>(AppDatabase&)>;
    static QCoro::Task<> _runWrite(ProviderContainer& container, QPointer<ConfirmDialog> dialog, Write write,
                                   std::vector<const state::ProviderBase*> invalidated);

    QStackedWidget* m_body = nullptr;
    QWidget* m_loading = nullptr;
    QLabel* m_error = nullptr;
    QWidget* m_empty = nullptr;
    QWidget* m_tablePanel = nullptr;
    RecordTableView* m_table = nullptr;
    RecordTableModel<UserProfile>* m_model = nullptr;
};

} // namespace korvane
