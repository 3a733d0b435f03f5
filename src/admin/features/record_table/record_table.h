#pragma once

// Read-only tables of database rows for the pages on the local database: a model over a list
// that a provider holds (nothing is copied, only visible rows are painted, so a table of
// 100,000 profiles opens as fast as one of ten), cells drawn as plain text, monospaced
// selectable text, coloured chips or icon actions, and a view in the theme's look.

#include "admin/ui/theme/win98_admin_theme.h"
#include "core/database/row_list.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QTableView>
#include <functional>
#include <memory>
#include <vector>

namespace korvane {

// text itself when it has at most n characters, else its first n characters and "...".
inline QString cutText(const QString& text, int n)
{
    return text.size() > n ? text.left(n) + QStringLiteral("...") : text;
}

// The local date of a stored date-time as YYYY-MM-DD (the first ten characters of its text).
template <class D> QString dateText(const D& dateTime)
{
    return dateTime.toString().left(10);
}

enum class CellKind {
    Text,    // plain text
    Mono,    // "Courier New", selectable (a double click opens a read-only field to select from)
    Chip,    // text on a coloured chip
    Actions, // icon buttons; a click reports the action's name
};

struct CellAction {
    QString name; // reported by RecordTableView::actionTriggered
    QString icon; // Material Design icon name
    QColor colour;
};

struct ChipStyle {
    QColor background;
    QColor foreground = QColor(Win98AdminTheme::white);
    int pixelSize = 10;
    bool bold = true;
};

// Roles the delegate reads besides the display text.
enum RecordTableRole {
    CellKindRole = Qt::UserRole + 1,
    ChipBackgroundRole,
    ChipForegroundRole,
    ChipPixelSizeRole,
    ChipBoldRole,
};

// Column-independent part of the model; rows come from RecordTableModel<Row>.
class RecordTableModelBase : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int cellPixelSize = 10;

    using QAbstractTableModel::QAbstractTableModel;

    virtual CellKind kind(int column) const = 0;
    virtual QList<CellAction> actions(int column) const = 0;
    virtual QStringList headings() const = 0;

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The read-only editor of selectable cells accepts nothing back.
    bool setData(const QModelIndex&, const QVariant&, int) override { return false; }

    static QFont cellFont(CellKind kind);
    static QFont headingFont();

signals:
    // The packed list shown stopped growing on a failure (RowList::failure).
    void listFailed();
};

template <class Row> struct RecordColumn {
    QString heading;
    std::function<QString(const Row&)> text;
    CellKind kind = CellKind::Text;
    std::function<ChipStyle(const Row&)> chip; // CellKind::Chip
    QList<CellAction> actions;                 // CellKind::Actions
    // The whole value when text shows only part of it: the cell's tool tip.
    std::function<QString(const Row&)> whole;
};

// A column that shows value cut to n characters (cutText) and the whole value as tool tip.
template <class Row>
RecordColumn<Row> cutColumn(QString heading, std::function<QString(const Row&)> value, int n,
                            CellKind kind = CellKind::Mono)
{
    RecordColumn<Row> column{std::move(heading), [value, n](const Row& r) { return cutText(value(r), n); }, kind};
    column.whole = std::move(value);
    return column;
}

// Rows are shown from a list held elsewhere (a provider's value): a vector, which the holder
// keeps alive, or a packed list, whose rows are built as they are shown and which may grow.
template <class Row> class RecordTableModel : public RecordTableModelBase {
public:
    using Rows = std::vector<Row>;

    RecordTableModel(std::vector<RecordColumn<Row>> columns, QObject* parent = nullptr)
        : RecordTableModelBase(parent), m_columns(std::move(columns))
    {
    }
    ~RecordTableModel() override { stopListening(); }

    // Shows the first `limit` rows of *rows (all when limit < 0); holder keeps rows alive.
    void setRows(std::shared_ptr<const void> holder, const Rows* rows, int limit = -1)
    {
        beginResetModel();
        stopListening();
        m_list = {};
        m_holder = std::move(holder);
        m_rows = rows;
        m_count = rows ? int(limit < 0 ? rows->size() : std::min<size_t>(rows->size(), size_t(limit))) : 0;
        endResetModel();
    }
    // Shows a packed list; rows that arrive later are inserted at its end.
    void setRows(RowList<Row> list)
    {
        beginResetModel();
        stopListening();
        m_holder = {};
        m_rows = nullptr;
        m_list = std::move(list);
        m_read = [rows = m_list](std::size_t i) { return rows[i]; };
        m_cachedIndex = -1;
        m_count = int(m_list.size());
        endResetModel();
        if (m_list.packed() && !m_list.complete())
            m_listening = m_list.packed()->listen([this] { grow(); });
    }
    const RowList<Row>& list() const { return m_list; }
    // A row of a packed list is built when asked for; the last one is kept for the next cell.
    const Row& row(int i) const
    {
        if (m_rows)
            return (*m_rows)[size_t(i)];
        if (i != m_cachedIndex) {
            m_cached = m_read(size_t(i));
            m_cachedIndex = i;
        }
        return m_cached;
    }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_count; }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_columns.size());
    }
    CellKind kind(int column) const override { return m_columns[size_t(column)].kind; }
    QList<CellAction> actions(int column) const override { return m_columns[size_t(column)].actions; }
    QStringList headings() const override
    {
        QStringList out;
        for (const auto& c : m_columns)
            out << c.heading;
        return out;
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_count)
            return {};
        const RecordColumn<Row>& c = m_columns[size_t(index.column())];
        const Row& r = row(index.row());
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return c.text ? c.text(r) : QString();
        case Qt::ToolTipRole:
            return c.whole ? c.whole(r) : QVariant();
        case Qt::FontRole:
            return cellFont(c.kind);
        case CellKindRole:
            return int(c.kind);
        case ChipBackgroundRole:
            return c.chip ? c.chip(r).background : QColor();
        case ChipForegroundRole:
            return c.chip ? c.chip(r).foreground : QColor();
        case ChipPixelSizeRole:
            return c.chip ? c.chip(r).pixelSize : cellPixelSize;
        case ChipBoldRole:
            return c.chip ? c.chip(r).bold : false;
        default:
            return {};
        }
    }

private:
    void grow()
    {
        if (m_list.failure()) {
            stopListening();
            emit listFailed();
            return;
        }
        const int n = int(m_list.size());
        if (n > m_count) {
            beginInsertRows({}, m_count, n - 1);
            m_count = n;
            endInsertRows();
        }
        if (m_list.complete())
            stopListening();
    }
    void stopListening()
    {
        if (m_listening && m_list.packed())
            m_list.packed()->unlisten(m_listening);
        m_listening = 0;
    }

    std::vector<RecordColumn<Row>> m_columns;
    std::shared_ptr<const void> m_holder;
    const Rows* m_rows = nullptr;
    RowList<Row> m_list;
    std::function<Row(std::size_t)> m_read; // only made where packed lists are shown
    mutable Row m_cached{};
    mutable int m_cachedIndex = -1;
    int m_listening = 0;
    int m_count = 0;
};

// Draws chips and action icons; selectable cells get a read-only text field to select from.
class RecordCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int actionSize = 20;
    static constexpr int actionGap = 4;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}
    // A cell whose text is cut shows the whole value as its tool tip.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
    // Tab in a cell's text field leaves the table, as it does from the table itself.
    bool eventFilter(QObject* object, QEvent* event) override;

    // The text as drawn in a cell of the given rectangle (elided when it does not fit).
    static QString shownText(const QModelIndex& index, const QRect& cell);

    // The rectangle of action i inside a cell.
    static QRect actionRect(const QRect& cell, int i);
    static QSize chipSize(const QString& text, int pixelSize, bool bold);
};

// The table in the theme's look: bold headings, fixed row height, only visible rows painted,
// scrolling both ways. One Tab stop: the arrow keys (Home, End, Page Up/Down) move the current
// cell, marked with the dotted rectangle; in a cell of actions Left and Right move the mark from
// icon to icon and Space or Enter runs the marked one, as a click on it does.
class RecordTableView : public QTableView {
    Q_OBJECT
public:
    static constexpr int rowHeight = 30;
    // No column grows past this from its contents: a long value is elided so that the other
    // columns stay on screen.
    static constexpr int maxColumnWidth = 320;

    explicit RecordTableView(QWidget* parent = nullptr);

    // Takes the model (parented to the view) and sizes the columns from the headings and the
    // first rows.
    void setRecordModel(RecordTableModelBase* model);
    RecordTableModelBase* recordModel() const { return m_model; }
    // Widths from the headings and up to sampleRows rows from the top.
    void fitColumns(int sampleRows = 200);
    // On: the text columns give up width (their cells elided, down to their headings' width) so
    // that every column, the last one (the row actions) too, stays inside the view.
    void setKeepColumnsInView(bool on);

    // Where action `name` of a row is drawn, in viewport coordinates (empty when not shown).
    QRect actionRect(int row, const QString& name) const;
    int paintCount() const { return m_paints; }
    // The icon the keyboard marks in the current cell when that cell holds actions.
    int currentAction() const { return m_action; }

signals:
    void actionTriggered(int row, const QString& name);
    // The viewport was painted for the first time since the model was set.
    void firstPainted();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    using QTableView::edit;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    int actionCount(int column) const;
    void applyColumnWidths();

    RecordTableModelBase* m_model = nullptr;
    int m_action = 0;
    // The current cell moves by key: no text field opens on it (it would take the keys).
    bool m_keyMove = false;
    // Widths the contents ask for (capped at maxColumnWidth), and the least a column may get.
    std::vector<int> m_naturalWidths;
    std::vector<int> m_leastWidths;
    bool m_keepColumnsInView = false;
    int m_paints = 0;
    bool m_painted = false;
};

} // namespace korvane
