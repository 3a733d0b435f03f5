#include "admin/features/record_table/record_table.h"

#include "admin/ui/theme/material_icons.h"
#include "admin/ui/theme/plain_text.h"
#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/ui/theme/win98_bevel.h"
#include "admin/ui/theme/win98_text_field.h"
#include "admin/ui/widgets/page_widgets.h"

#include <QCoreApplication>
#include <QHelpEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <algorithm>

namespace korvane {

namespace {
constexpr int cellPadding = 8;
constexpr int chipPadH = 6;
constexpr int chipPadV = 2;

QFont chipFont(int pixelSize, bool bold)
{
    return Win98AdminTheme::font(pixelSize, bold ? 700 : 400);
}
} // namespace

// ---------------------------------------------------------------- model base

QVariant RecordTableModelBase::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    const QStringList h = headings();
    if (section < 0 || section >= h.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return h.at(section);
    case Qt::FontRole:
        return headingFont();
    case Qt::TextAlignmentRole:
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

Qt::ItemFlags RecordTableModelBase::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (kind(index.column()) == CellKind::Mono)
        return Qt::ItemIsEnabled | Qt::ItemIsEditable;
    return Qt::ItemIsEnabled;
}

QFont RecordTableModelBase::cellFont(CellKind kind)
{
    if (kind == CellKind::Mono)
        return monoFont(cellPixelSize);
    return Win98AdminTheme::font(cellPixelSize);
}

QFont RecordTableModelBase::headingFont()
{
    return Win98AdminTheme::font(cellPixelSize, 700);
}

// ---------------------------------------------------------------- delegate

QSize RecordCellDelegate::chipSize(const QString& text, int pixelSize, bool bold)
{
    const QFontMetrics fm(chipFont(pixelSize, bold));
    return {fm.horizontalAdvance(text) + 2 * chipPadH, fm.height() + 2 * chipPadV};
}

QRect RecordCellDelegate::actionRect(const QRect& cell, int i)
{
    const int top = cell.top() + (cell.height() - actionSize) / 2;
    return {cell.left() + cellPadding + i * (actionSize + actionGap), top, actionSize, actionSize};
}

void RecordCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto kind = CellKind(index.data(CellKindRole).toInt());
    const QRect cell = option.rect;
    painter->save();
    painter->fillRect(cell, QColor(Win98AdminTheme::white));
    // Row divider.
    painter->fillRect(QRect(cell.left(), cell.bottom(), cell.width(), 1), QColor(0xFFE0E0E0));
    const QRect inner = cell.adjusted(cellPadding, 0, -cellPadding, 0);

    switch (kind) {
    case CellKind::Chip: {
        const QString text = index.data(Qt::DisplayRole).toString();
        const int px = index.data(ChipPixelSizeRole).toInt();
        const bool bold = index.data(ChipBoldRole).toBool();
        QSize size = chipSize(text, px, bold);
        size.setWidth(std::min(size.width(), inner.width()));
        const QRect chip(inner.left(), inner.top() + (inner.height() - size.height()) / 2, size.width(), size.height());
        painter->setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(chip), 2, 2);
        painter->fillPath(path, index.data(ChipBackgroundRole).value<QColor>());
        painter->setFont(chipFont(px, bold));
        painter->setPen(index.data(ChipForegroundRole).value<QColor>());
        painter->drawText(chip, Qt::AlignCenter, text);
        break;
    }
    case CellKind::Actions: {
        const auto* model = qobject_cast<const RecordTableModelBase*>(index.model());
        const QList<CellAction> actions = model ? model->actions(index.column()) : QList<CellAction>{};
        for (int i = 0; i < actions.size(); ++i)
            drawMaterialIcon(*painter, actionRect(cell, i), actions[i].icon, 18, actions[i].colour);
        break;
    }
    case CellKind::Text:
    case CellKind::Mono: {
        painter->setFont(index.data(Qt::FontRole).value<QFont>());
        painter->setPen(QColor(Win98AdminTheme::black));
        painter->drawText(inner, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownText(index, cell));
        break;
    }
    }
    if (option.state & QStyle::State_HasFocus) {
        // The keyboard's place: the marked icon of a cell of actions, else the whole cell.
        const auto* view = qobject_cast<const RecordTableView*>(option.widget);
        const QRect mark = kind == CellKind::Actions && view
                               ? actionRect(cell, view->currentAction()).adjusted(-2, -2, 2, 2)
                               : cell.adjusted(1, 1, -2, -2);
        paintFocusRect(*painter, mark);
    }
    painter->restore();
}

bool RecordCellDelegate::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        auto* editor = qobject_cast<QWidget*>(object);
        auto* view = qobject_cast<QAbstractItemView*>(parent());
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && editor && view) {
            // Closing gives the focus back to the view; the same key then moves on from it.
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
            QKeyEvent again(QEvent::KeyPress, key->key(), key->modifiers(), key->text());
            QCoreApplication::sendEvent(view, &again);
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

QString RecordCellDelegate::shownText(const QModelIndex& index, const QRect& cell)
{
    const QFontMetrics fm(index.data(Qt::FontRole).value<QFont>());
    return fm.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, cell.width() - 2 * cellPadding);
}

bool RecordCellDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                   const QModelIndex& index)
{
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const auto kind = CellKind(index.data(CellKindRole).toInt());
    const QString text = index.data(Qt::DisplayRole).toString();
    // A value cut to its first characters shows the whole of it; so does one elided to the width.
    const QString whole = index.data(Qt::ToolTipRole).toString();
    if ((kind == CellKind::Text || kind == CellKind::Mono) &&
        ((!whole.isEmpty() && whole != text) || shownText(index, option.rect) != text)) {
        QToolTip::showText(event->globalPos(), plainToolTip(whole.isEmpty() ? text : whole), view->viewport(),
                           option.rect);
        return true;
    }
    QToolTip::hideText();
    event->ignore();
    return true;
}

QSize RecordCellDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const auto kind = CellKind(index.data(CellKindRole).toInt());
    const QString text = index.data(Qt::DisplayRole).toString();
    int width = 0;
    switch (kind) {
    case CellKind::Chip:
        width = chipSize(text, index.data(ChipPixelSizeRole).toInt(), index.data(ChipBoldRole).toBool()).width();
        break;
    case CellKind::Actions: {
        const auto* model = qobject_cast<const RecordTableModelBase*>(index.model());
        const int n = model ? int(model->actions(index.column()).size()) : 0;
        width = n * actionSize + std::max(0, n - 1) * actionGap;
        break;
    }
    case CellKind::Text:
    case CellKind::Mono:
        width = QFontMetrics(RecordTableModelBase::cellFont(kind)).horizontalAdvance(text);
        break;
    }
    return {width + 2 * cellPadding, RecordTableView::rowHeight};
}

QWidget* RecordCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    auto* edit = new QLineEdit(parent);
    keepWholeText(edit);
    edit->setReadOnly(true);
    edit->setFrame(false);
    edit->setFont(index.data(Qt::FontRole).value<QFont>());
    edit->setTextMargins(cellPadding - 2, 0, 0, 0);
    return edit;
}

void RecordCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
        edit->setText(index.data(Qt::DisplayRole).toString());
}

// ---------------------------------------------------------------- view

RecordTableView::RecordTableView(QWidget* parent) : QTableView(parent)
{
    setItemDelegate(new RecordCellDelegate(this));
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::DoubleClicked |
                    QAbstractItemView::SelectedClicked);
    setShowGrid(false);
    setWordWrap(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setTabKeyNavigation(false); // Tab leaves the table; the arrows move inside it
    verticalHeader()->hide();
    // A fixed height for every row: the view never asks the model for sizes.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(rowHeight);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setFont(RecordTableModelBase::headingFont());
    horizontalHeader()->setFixedHeight(rowHeight + 4);
    setFrameShape(QFrame::NoFrame);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, QColor(Win98AdminTheme::white));
    setPalette(pal);
}

void RecordTableView::setRecordModel(RecordTableModelBase* model)
{
    m_model = model;
    model->setParent(this);
    setModel(model);
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        m_painted = false;
        fitColumns();
    });
    m_painted = false;
    fitColumns();
}

void RecordTableView::fitColumns(int sampleRows)
{
    if (!m_model)
        return;
    const QFontMetrics headingMetrics(RecordTableModelBase::headingFont());
    auto* delegate = itemDelegate();
    const int rows = std::min(sampleRows, m_model->rowCount());
    QStyleOptionViewItem option;
    m_naturalWidths.assign(size_t(m_model->columnCount()), 0);
    m_leastWidths.assign(size_t(m_model->columnCount()), 0);
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const int heading =
            headingMetrics.horizontalAdvance(m_model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()) + 24;
        int width = heading;
        for (int r = 0; r < rows; ++r)
            width = std::max(width, delegate->sizeHint(option, m_model->index(r, c)).width());
        m_naturalWidths[size_t(c)] = std::min(width + 8, maxColumnWidth);
        const CellKind kind = m_model->kind(c);
        const bool shrinks = kind == CellKind::Text || kind == CellKind::Mono;
        m_leastWidths[size_t(c)] =
            shrinks ? std::min(heading + 8, m_naturalWidths[size_t(c)]) : m_naturalWidths[size_t(c)];
    }
    applyColumnWidths();
}

void RecordTableView::setKeepColumnsInView(bool on)
{
    m_keepColumnsInView = on;
    applyColumnWidths();
}

void RecordTableView::applyColumnWidths()
{
    const int n = int(m_naturalWidths.size());
    if (!m_model || n != m_model->columnCount())
        return;
    // The widest text columns give way first: every column gets min(natural, cap), never less than
    // its least width, with the largest cap that fits the view.
    auto widthAt = [&](int c, int cap) {
        return std::max(m_leastWidths[size_t(c)], std::min(m_naturalWidths[size_t(c)], cap));
    };
    auto total = [&](int cap) {
        int sum = 0;
        for (int c = 0; c < n; ++c)
            sum += widthAt(c, cap);
        return sum;
    };
    int cap = maxColumnWidth;
    if (m_keepColumnsInView) {
        const int room = viewport()->width();
        while (cap > 0 && total(cap) > room)
            --cap;
    }
    for (int c = 0; c < n; ++c)
        setColumnWidth(c, widthAt(c, cap));
}

void RecordTableView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    if (m_keepColumnsInView)
        applyColumnWidths();
}

QRect RecordTableView::actionRect(int row, const QString& name) const
{
    if (!m_model)
        return {};
    for (int c = 0; c < m_model->columnCount(); ++c) {
        if (m_model->kind(c) != CellKind::Actions)
            continue;
        const QList<CellAction> actions = m_model->actions(c);
        for (int i = 0; i < actions.size(); ++i)
            if (actions[i].name == name)
                return RecordCellDelegate::actionRect(visualRect(m_model->index(row, c)), i);
    }
    return {};
}

void RecordTableView::mouseReleaseEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index.isValid() && m_model->kind(index.column()) == CellKind::Actions) {
        const QList<CellAction> actions = m_model->actions(index.column());
        for (int i = 0; i < actions.size(); ++i) {
            if (RecordCellDelegate::actionRect(visualRect(index), i).contains(event->position().toPoint())) {
                emit actionTriggered(index.row(), actions[i].name);
                event->accept();
                return;
            }
        }
    }
    QTableView::mouseReleaseEvent(event);
}

void RecordTableView::mouseMoveEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    bool overAction = false;
    if (m_model && index.isValid() && m_model->kind(index.column()) == CellKind::Actions) {
        const int n = int(m_model->actions(index.column()).size());
        for (int i = 0; i < n && !overAction; ++i)
            overAction = RecordCellDelegate::actionRect(visualRect(index), i).contains(event->position().toPoint());
    }
    viewport()->setCursor(overAction ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QTableView::mouseMoveEvent(event);
}

bool RecordTableView::viewportEvent(QEvent* event)
{
    const bool handled = QTableView::viewportEvent(event);
    if (event->type() == QEvent::Paint) {
        ++m_paints;
        if (!m_painted && m_model) {
            m_painted = true;
            emit firstPainted();
        }
    }
    return handled;
}

int RecordTableView::actionCount(int column) const
{
    if (!m_model || column < 0 || m_model->kind(column) != CellKind::Actions)
        return 0;
    return int(m_model->actions(column).size());
}

void RecordTableView::keyPressEvent(QKeyEvent* event)
{
    const QModelIndex current = currentIndex();
    const int actions = current.isValid() ? actionCount(current.column()) : 0;
    const bool plain = !(event->modifiers() & ~Qt::KeypadModifier);
    if (actions > 0 && plain) {
        const int key = event->key();
        if ((key == Qt::Key_Left && m_action > 0) || (key == Qt::Key_Right && m_action < actions - 1)) {
            m_action += key == Qt::Key_Left ? -1 : 1;
            viewport()->update(visualRect(current));
            return;
        }
        if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (!event->isAutoRepeat())
                emit actionTriggered(current.row(),
                                     m_model->actions(current.column()).at(std::min(m_action, actions - 1)).name);
            return;
        }
    }
    m_keyMove = true;
    QTableView::keyPressEvent(event);
    m_keyMove = false;
    // A cell of actions entered from its right starts on its last icon, otherwise on its first.
    const QModelIndex now = currentIndex();
    if (now != current) {
        const int n = now.isValid() ? actionCount(now.column()) : 0;
        m_action = n > 0 && current.isValid() && now.column() < current.column() ? n - 1 : 0;
    }
}

void RecordTableView::focusInEvent(QFocusEvent* event)
{
    // Tab into the table makes its first cell current; the keyboard stays on the table.
    m_keyMove = event->reason() != Qt::MouseFocusReason;
    QTableView::focusInEvent(event);
    m_keyMove = false;
}

void RecordTableView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    m_action = 0; // a key that moved the cell may set it again
    QTableView::currentChanged(current, previous);
}

bool RecordTableView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (trigger == QAbstractItemView::CurrentChanged && m_keyMove)
        return false;
    return QTableView::edit(index, trigger, event);
}

} // namespace korvane
