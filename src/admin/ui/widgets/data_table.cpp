#include "admin/ui/widgets/data_table.h"

#include "admin/ui/theme/plain_text.h"
#include "admin/ui/theme/win98_admin_theme.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QVariant>

namespace korvane {

DataTable::DataTable(const QStringList& headings, QWidget* parent) : QWidget(parent), m_headings(headings)
{
    setObjectName(QStringLiteral("dataTable"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_grid = new QGridLayout(this);
    // 1 pixel of border on every side; 1 pixel between rows for the divider.
    m_grid->setContentsMargins(1 + horizontalMargin, 1, 1 + horizontalMargin, 1);
    m_grid->setHorizontalSpacing(columnSpacing);
    m_grid->setVerticalSpacing(1);
    for (int c = 0; c < headings.size(); ++c) {
        auto* label = plainLabel(headings[c], this);
        label->setObjectName(QStringLiteral("heading"));
        label->setFont(Win98AdminTheme::font(12, 700));
        m_grid->addWidget(label, 0, c, Qt::AlignLeft | Qt::AlignVCenter);
    }
    m_grid->setRowMinimumHeight(0, headingHeight);
    // The spare width goes to an empty column at the right.
    m_grid->setColumnStretch(static_cast<int>(headings.size()), 1);
}

void DataTable::addRow(const QList<QWidget*>& cells)
{
    const int gridRow = static_cast<int>(m_rows.size()) + 1;
    for (int c = 0; c < cells.size() && c < columnCount(); ++c) {
        cells[c]->setParent(this);
        m_grid->addWidget(cells[c], gridRow, c, Qt::AlignLeft | Qt::AlignVCenter);
        cells[c]->show();
        // A column never narrows again, so a filter that leaves fewer rows keeps the layout.
        const int width = cells[c]->sizeHint().width();
        if (width > m_grid->columnMinimumWidth(c))
            m_grid->setColumnMinimumWidth(c, width);
    }
    m_grid->setRowMinimumHeight(gridRow, rowHeight);
    m_rows.append(cells);
    update();
}

void DataTable::clearRows()
{
    for (const QList<QWidget*>& row : std::as_const(m_rows)) {
        for (QWidget* w : row) {
            m_grid->removeWidget(w);
            delete w;
        }
    }
    for (int r = 1; r <= m_rows.size(); ++r)
        m_grid->setRowMinimumHeight(r, 0);
    m_rows.clear();
    // A QGridLayout never drops rows; give the emptied ones no height.
    m_grid->invalidate();
    updateGeometry();
    update();
}

QWidget* DataTable::cell(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_rows[row].size())
        return nullptr;
    return m_rows[row][column];
}

QString DataTable::cellText(int row, int column) const
{
    QWidget* w = cell(row, column);
    if (!w)
        return {};
    if (auto* label = qobject_cast<QLabel*>(w))
        return label->text();
    return w->property("text").toString();
}

void DataTable::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect all = rect();
    p.fillRect(all, QColor(Win98AdminTheme::white));
    const QRect heading = m_grid->cellRect(0, 0);
    p.fillRect(QRect(1, 1, all.width() - 2, heading.bottom()), QColor(Win98AdminTheme::silver));
    // Dividers sit in the 1-pixel gap above every data row.
    for (int r = 1; r <= m_rows.size(); ++r) {
        const QRect cellRect = m_grid->cellRect(r, 0);
        p.fillRect(QRect(1, cellRect.top() - 1, all.width() - 2, 1), QColor(Win98AdminTheme::grey));
    }
    p.setPen(QColor(Win98AdminTheme::black));
    p.setBrush(Qt::NoBrush);
    p.drawRect(all.adjusted(0, 0, -1, -1));
}

} // namespace korvane
