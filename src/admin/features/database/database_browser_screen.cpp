#include "admin/features/database/database_browser_screen.h"
#include "admin/ui/theme/theme_colours.h"

#include "admin/ui/theme/material_icons.h"
#include "admin/ui/theme/progress_spinner.h"
#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/ui/theme/win98_bevel.h"
#include "admin/ui/theme/win98_button.h"
#include "admin/ui/theme/win98_page_header.h"
#include "admin/ui/theme/win98_panel.h"
#include "admin/ui/widgets/page_widgets.h"
#include "core/database/user_tables.h"
#include "core/foundation/number_format.h"
#include "admin/ui/navigation/press_on_enter.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace korvane {

using namespace theme_colours;

namespace database_browser {

namespace {

QString orDash(const std::optional<QString>& v)
{
    return v.value_or(QStringLiteral("-"));
}

// "Yes" on kGreen or "No" on kRed, white bold 10-point text.
ChipStyle statusBadge(bool value)
{
    return ChipStyle{value ? kGreen : kRed, Qt::white, 10, true};
}

// One entry of the table list: the table_rows icon and the name, white on navy when selected.
class TableEntry : public QWidget {
public:
    TableEntry(const QString& name, std::function<void()> onClick) : m_name(name), m_onClick(std::move(onClick))
    {
        setObjectName(QStringLiteral("tableEntry:") + name);
        setFixedHeight(28);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus); // a Tab stop: Space or Enter opens the table
    }
    void setSelected(bool selected)
    {
        m_selected = selected;
        update();
    }
    bool isSelected() const { return m_selected; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QColor ground(m_selected ? Win98AdminTheme::navy : Win98AdminTheme::white);
        const QColor ink(m_selected ? Win98AdminTheme::white : Win98AdminTheme::black);
        p.fillRect(rect(), ground);
        drawMaterialIcon(p, QRectF(8, (height() - 16) / 2.0, 16, 16), QStringLiteral("table_rows"), 16, ink);
        p.setFont(Win98AdminTheme::font(12));
        p.setPen(ink);
        p.drawText(rect().adjusted(32, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, m_name);
        if (hasFocus())
            paintFocusRect(p, rect().adjusted(1, 1, -1, -1), ink);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (isPressKey(event)) {
            if (!event->isAutoRepeat() && m_onClick) {
                auto action = m_onClick;
                action();
            }
            return;
        }
        QWidget::keyPressEvent(event);
    }
    void focusInEvent(QFocusEvent* event) override
    {
        QWidget::focusInEvent(event);
        update();
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        QWidget::focusOutEvent(event);
        update();
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onClick) {
            auto action = m_onClick;
            action();
        }
    }

private:
    QString m_name;
    std::function<void()> m_onClick;
    bool m_selected = false;
};

QLabel* centredText(const QString& text)
{
    auto* l = makeLabel(text, 12);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    return l;
}

} // namespace

// ---------------------------------------------------------------- BrowserTable

BrowserTable::BrowserTable(ProviderContainer& container, QWidget* parent) : ConsumerWidget(container, parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget;
    m_loading = createLoadingView();
    m_stack->addWidget(m_loading);
    m_message = centredText(QString());
    m_message->setObjectName(QStringLiteral("tableMessage"));
    m_stack->addWidget(m_message);
    column->addWidget(m_stack);
}

void BrowserTable::init(RecordTableModelBase* model)
{
    m_view = new RecordTableView;
    m_view->setRecordModel(model);
    connect(model, &RecordTableModelBase::listFailed, this, [this] { scheduleRebuild(); });
    m_tablePanel = new QWidget;
    auto* l = new QVBoxLayout(m_tablePanel);
    l->setContentsMargins(16, 16, 16, 16);
    l->addWidget(new Win98Panel(m_view, {.sunken = true, .padding = QMargins(2, 2, 2, 2)}));
    m_stack->addWidget(m_tablePanel);
}

QString BrowserTable::shownState() const
{
    if (m_stack->currentWidget() == m_tablePanel)
        return QStringLiteral("table");
    if (m_stack->currentWidget() == m_message)
        return m_message->text().startsWith(QStringLiteral("Error: ")) ? QStringLiteral("error")
                                                                       : QStringLiteral("empty");
    return QStringLiteral("loading");
}

QString BrowserTable::message() const
{
    return m_message->text();
}

namespace {

template <class Row>
void showRows(RecordTableModel<Row>* model, const state::AsyncValue<std::vector<Row>>& value, int limit)
{
    auto holder = std::make_shared<state::AsyncValue<std::vector<Row>>>(value);
    model->setRows(holder, &holder->value(), limit);
}
template <class Row> void showRows(RecordTableModel<Row>* model, const state::AsyncValue<RowList<Row>>& value, int)
{
    model->setRows(value.value());
}
template <class Row> std::exception_ptr failureOf(const std::vector<Row>&)
{
    return nullptr;
}
template <class Row> std::exception_ptr failureOf(const RowList<Row>& rows)
{
    return rows.failure();
}
template <class Row> const void* rowsIdentity(const std::vector<Row>& rows)
{
    return &rows;
}
template <class Row> const void* rowsIdentity(const RowList<Row>& rows)
{
    return rows.packed().get();
}

} // namespace

template <class Value, class Row>
void BrowserTable::showValue(const state::AsyncValue<Value>& value, RecordTableModel<Row>* model,
                             const QString& emptyText, int limit)
{
    value.when(
        [&](const Value& rows) {
            if (const std::exception_ptr failure = failureOf(rows)) {
                m_message->setText(QStringLiteral("Error: ") + errorText(failure));
                m_stack->setCurrentWidget(m_message);
                return;
            }
            if (rows.empty()) {
                m_message->setText(emptyText);
                m_stack->setCurrentWidget(m_message);
            } else {
                m_stack->setCurrentWidget(m_tablePanel);
            }
            if (rowsIdentity(rows) != m_shown) {
                m_shown = rowsIdentity(rows);
                showRows(model, value, limit);
            }
        },
        [&](const std::exception_ptr&) {
            m_message->setText(QStringLiteral("Error: ") + value.errorText());
            m_stack->setCurrentWidget(m_message);
        },
        [&] { m_stack->setCurrentWidget(m_loading); });
}

// ---------------------------------------------------------------- the three tables

UsersTable::UsersTable(ProviderContainer& container, QWidget* parent) : BrowserTable(container, parent)
{
    setObjectName(QStringLiteral("usersTable"));
    using C = RecordColumn<UserProfile>;
    std::vector<C> columns;
    columns.push_back(cutColumn<UserProfile>(
        QStringLiteral("ID"), [](const UserProfile& u) { return u.id; }, idLength));
    columns.push_back(C{QStringLiteral("Full Name"), [](const UserProfile& u) { return orDash(u.fullName); }});
    columns.push_back(C{QStringLiteral("Email"), [](const UserProfile& u) { return orDash(u.email); }});
    columns.push_back(C{QStringLiteral("Account Type"), [](const UserProfile& u) { return u.accountType; }});
    columns.push_back(C{QStringLiteral("Created At"), [](const UserProfile& u) { return dateText(u.createdAt); }});
    columns.push_back(
        C{QStringLiteral("Onboarding"),
          [](const UserProfile& u) { return u.onboardingComplete ? QStringLiteral("Yes") : QStringLiteral("No"); },
          CellKind::Chip, [](const UserProfile& u) { return statusBadge(u.onboardingComplete); }});
    m_model = new RecordTableModel<UserProfile>(std::move(columns));
    init(m_model);
    rebuild();
}

void UsersTable::build()
{
    showValue(watch(allUsersProvider), m_model, QStringLiteral("No users found"), -1);
}

ExercisesTable::ExercisesTable(ProviderContainer& container, QWidget* parent) : BrowserTable(container, parent)
{
    setObjectName(QStringLiteral("exercisesTable"));
    using C = RecordColumn<Exercise>;
    std::vector<C> columns;
    columns.push_back(cutColumn<Exercise>(
        QStringLiteral("ID"), [](const Exercise& e) { return e.id; }, UsersTable::idLength));
    columns.push_back(C{QStringLiteral("Name"), [](const Exercise& e) { return e.name; }});
    columns.push_back(C{QStringLiteral("Muscle Group"), [](const Exercise& e) { return e.muscleGroup; }});
    columns.push_back(C{QStringLiteral("Category"), [](const Exercise& e) { return orDash(e.category); }});
    columns.push_back(C{QStringLiteral("Equipment"), [](const Exercise& e) { return orDash(e.equipment); }});
    m_model = new RecordTableModel<Exercise>(std::move(columns));
    init(m_model);
    rebuild();
}

void ExercisesTable::build()
{
    showValue(watch(allExercisesProvider), m_model, QStringLiteral("No exercises found"), rowLimit);
}

WeightEntriesTable::WeightEntriesTable(ProviderContainer& container, QWidget* parent) : BrowserTable(container, parent)
{
    setObjectName(QStringLiteral("weightEntriesTable"));
    using C = RecordColumn<WeightEntry>;
    std::vector<C> columns;
    columns.push_back(cutColumn<WeightEntry>(
        QStringLiteral("ID"), [](const WeightEntry& w) { return w.id; }, UsersTable::idLength));
    columns.push_back(cutColumn<WeightEntry>(
        QStringLiteral("User ID"), [](const WeightEntry& w) { return w.userId; }, 8, CellKind::Text));
    columns.push_back(C{QStringLiteral("Date"), [](const WeightEntry& w) { return dateText(w.date); }});
    columns.push_back(C{QStringLiteral("Weight"),
                        [](const WeightEntry& w) { return formatFixed(w.weightKg, 1) + QStringLiteral(" kg"); }});
    columns.push_back(C{QStringLiteral("Notes"), [](const WeightEntry& w) { return orDash(w.notes); }});
    m_model = new RecordTableModel<WeightEntry>(std::move(columns));
    init(m_model);
    rebuild();
}

void WeightEntriesTable::build()
{
    showValue(watch(allWeightEntriesProvider), m_model, QStringLiteral("No weight entries found"), -1);
}

} // namespace database_browser

using database_browser::TableEntry;
using database_browser::tableNames;

// ---------------------------------------------------------------- DatabaseBrowserScreen

DatabaseBrowserScreen::DatabaseBrowserScreen(ProviderContainer& container, QWidget* parent)
    : ConsumerWidget(container, parent)
{
    setObjectName(QStringLiteral("DatabaseBrowserScreen"));
    setSilverBackground(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(_buildSidebar());

    auto* right = new QWidget;
    m_right = new QVBoxLayout(right);
    m_right->setContentsMargins(0, 0, 0, 0);
    m_right->setSpacing(0);
    m_header = new Win98PageHeader(QStringLiteral("table_chart"), QString());
    auto* refresh = new Win98Button(QStringLiteral("Refresh"), [this] { _refreshTable(read(selectedTableProvider)); },
                                    {QStringLiteral("refresh")});
    refresh->setObjectName(QStringLiteral("refreshButton"));
    m_header->addTrailing(refresh);
    m_right->addWidget(m_header);
    row->addWidget(right, 1);

    rebuild();
}

QWidget* DatabaseBrowserScreen::_buildSidebar()
{
    auto* sidebar = new QWidget;
    sidebar->setObjectName(QStringLiteral("tablesSidebar"));
    sidebar->setFixedWidth(sidebarWidth);
    auto* outer = new QHBoxLayout(sidebar);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* column = new QWidget;
    auto* l = new QVBoxLayout(column);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);

    auto* bar = new QWidget;
    setSilverBackground(bar);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 8, 8, 8);
    barRow->setSpacing(8);
    barRow->addWidget(makeIconLabel(QStringLiteral("table_chart"), 18, QColor(Win98AdminTheme::black)));
    barRow->addWidget(makeLabel(QStringLiteral("Tables"), 13, 700), 1);
    l->addWidget(bar);
    l->addWidget(makeDivider());

    auto* list = new QWidget;
    list->setAutoFillBackground(true);
    QPalette pal = list->palette();
    pal.setColor(QPalette::Window, QColor(Win98AdminTheme::white));
    list->setPalette(pal);
    auto* entries = new QVBoxLayout(list);
    entries->setContentsMargins(0, 4, 0, 4);
    entries->setSpacing(0);
    for (const QString& name : tableNames) {
        auto* entry = new TableEntry(name, [this, name] { readNotifier(selectedTableProvider)->setState(name); });
        m_entries << entry;
        entries->addWidget(entry);
    }
    entries->addStretch(1);
    l->addWidget(list, 1);

    outer->addWidget(column, 1);
    auto* line = new QWidget;
    line->setFixedWidth(1);
    line->setAutoFillBackground(true);
    QPalette linePal = line->palette();
    linePal.setColor(QPalette::Window, QColor(Win98AdminTheme::grey));
    line->setPalette(linePal);
    outer->addWidget(line);
    return sidebar;
}

QWidget* DatabaseBrowserScreen::_buildDataTable(const QString& name)
{
    if (name == QLatin1String("users"))
        return new database_browser::UsersTable(container());
    if (name == QLatin1String("exercises"))
        return new database_browser::ExercisesTable(container());
    if (name == QLatin1String("weight_entries"))
        return new database_browser::WeightEntriesTable(container());
    auto* text = database_browser::centredText(QStringLiteral("Select a table"));
    text->setObjectName(QStringLiteral("selectTable"));
    return text;
}

void DatabaseBrowserScreen::_refreshTable(const QString& name)
{
    if (name == QLatin1String("users"))
        invalidate(allUsersProvider);
    else if (name == QLatin1String("exercises"))
        invalidate(allExercisesProvider);
    else if (name == QLatin1String("weight_entries"))
        invalidate(allWeightEntriesProvider);
}

void DatabaseBrowserScreen::build()
{
    const QString name = watch(selectedTableProvider);
    if (m_built && name == m_shownName)
        return;
    m_built = true;
    m_shownName = name;
    m_header->setTitle(QStringLiteral("Table: ") + name);
    for (int i = 0; i < m_entries.size(); ++i)
        static_cast<TableEntry*>(m_entries[i])->setSelected(tableNames.value(i) == name);
    if (m_dataView)
        delete m_dataView;
    m_dataView = _buildDataTable(name);
    m_right->addWidget(m_dataView, 1);
}

} // namespace korvane
