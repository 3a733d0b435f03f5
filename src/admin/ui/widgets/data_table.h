#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QGridLayout;
class QLabel;

namespace korvane {

// A data table in the theme's look: bold headings on a silver row, white data rows divided by
// grey lines, a 1-pixel black border round the whole. Columns take the width of the widest cell
// they have held (clearing the rows keeps the widths); the table fills the width it is given.
class DataTable : public QWidget {
    Q_OBJECT
public:
    static constexpr int headingHeight = 36;
    static constexpr int rowHeight = 32;
    static constexpr int columnSpacing = 24;
    static constexpr int horizontalMargin = 12;

    explicit DataTable(const QStringList& headings, QWidget* parent = nullptr);

    int columnCount() const { return static_cast<int>(m_headings.size()); }
    QStringList headings() const { return m_headings; }
    // Appends one row; the table takes ownership of the cells (one per column).
    void addRow(const QList<QWidget*>& cells);
    // Removes and deletes every data row; the headings stay.
    void clearRows();
    int rowCount() const { return static_cast<int>(m_rows.size()); }
    QWidget* cell(int row, int column) const;
    // The text of a cell holding a QLabel (or a widget with a "text" property).
    QString cellText(int row, int column) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList m_headings;
    QGridLayout* m_grid;
    QList<QList<QWidget*>> m_rows;
};

} // namespace korvane
