#pragma once

#include "admin/ui/consumer/consumer_widget.h"
#include "admin/ui/providers/admin_data_providers.h"
#include "admin/features/record_table/record_table.h"

#include <QList>
#include <QString>
#include <QStringList>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace korvane {

class Win98PageHeader;

// The table the database browser shows; lives for the whole run, so the choice survives
// switching pages.
inline const state::StateProvider<QString> selectedTableProvider{"selectedTableProvider",
                                                                 [](state::Ref&) { return QStringLiteral("users"); }};

namespace database_browser {

// The browsable tables, in list order.
inline const QStringList tableNames{QStringLiteral("users"), QStringLiteral("exercises"),
                                    QStringLiteral("weight_entries")};

// The rows of one list provider: spinner, error text, empty text or a table that scrolls both
// ways. Constant apart from what it watches.
class BrowserTable : public ConsumerWidget {
    Q_OBJECT
public:
    BrowserTable(ProviderContainer& container, QWidget* parent);

    RecordTableView* view() const { return m_view; }
    // "loading", "error", "empty" or "table".
    QString shownState() const;
    // The centred text of the error and empty states.
    QString message() const;

protected:
    // Shows value's state; rows (when there are any) go to model via show().
    template <class Value, class Row>
    void showValue(const state::AsyncValue<Value>& value, RecordTableModel<Row>* model, const QString& emptyText,
                   int limit);
    void init(RecordTableModelBase* model);

private:
    QStackedWidget* m_stack = nullptr;
    QWidget* m_loading = nullptr;
    QLabel* m_message = nullptr;
    QWidget* m_tablePanel = nullptr;
    RecordTableView* m_view = nullptr;
    const void* m_shown = nullptr;
};

// Every profile, newest first.
class UsersTable : public BrowserTable {
    Q_OBJECT
public:
    static constexpr int idLength = 12;
    UsersTable(ProviderContainer& container, QWidget* parent = nullptr);

protected:
    void build() override;

private:
    RecordTableModel<UserProfile>* m_model;
};

// The first 100 exercises in name order.
class ExercisesTable : public BrowserTable {
    Q_OBJECT
public:
    static constexpr int rowLimit = 100;
    ExercisesTable(ProviderContainer& container, QWidget* parent = nullptr);

protected:
    void build() override;

private:
    RecordTableModel<Exercise>* m_model;
};

// The newest profile's entries, newest date first (at most 100, as the query returns them).
class WeightEntriesTable : public BrowserTable {
    Q_OBJECT
public:
    WeightEntriesTable(ProviderContainer& container, QWidget* parent = nullptr);

protected:
    void build() override;

private:
    RecordTableModel<WeightEntry>* m_model;
};

} // namespace database_browser

// The database browser: three tables of the local database, read-only.
class DatabaseBrowserScreen : public ConsumerWidget {
    Q_OBJECT
public:
    static constexpr int sidebarWidth = 160;

    explicit DatabaseBrowserScreen(ProviderContainer& container, QWidget* parent = nullptr);

    // The view for a table name; "Select a table" for any other name.
    QWidget* _buildDataTable(const QString& name);
    // Invalidates the list provider of the named table; nothing for any other name.
    void _refreshTable(const QString& name);

    QString shownTable() const { return m_shownName; }
    QWidget* dataView() const { return m_dataView; }
    Win98PageHeader* tableHeader() const { return m_header; }

protected:
    void build() override;

private:
    QWidget* _buildSidebar();

    Win98PageHeader* m_header = nullptr;
    QVBoxLayout* m_right = nullptr;
    QWidget* m_dataView = nullptr;
    QList<QWidget*> m_entries;
    QString m_shownName;
    bool m_built = false;
};

} // namespace korvane
