#include "core/database/statements.h"

#include <QStringList>

namespace korvane {

namespace {

QString quoted(const QString& name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// The table's columns that the map holds, in column order; a map column the table lacks is a
// programming error.
std::vector<const ColumnInfo*> presentColumns(const TableBase& table, const ColumnMap& columns)
{
    for (const auto& e : columns.entries())
        if (!table.column(e.first))
            throw ArgumentError(QStringLiteral("%1 has no column %2").arg(table.sqlName(), e.first));
    std::vector<const ColumnInfo*> out;
    for (const auto& c : table.columns())
        if (columns.contains(c.sqlName))
            out.push_back(&c);
    return out;
}

} // namespace

std::vector<SqlValue> orderedValues(const TableBase& table, const ColumnMap& columns)
{
    std::vector<SqlValue> values;
    for (const ColumnInfo* c : presentColumns(table, columns))
        values.push_back(*columns.find(c->sqlName));
    return values;
}

QString insertStatement(const TableBase& table, const ColumnMap& columns)
{
    const auto present = presentColumns(table, columns);
    QString s = QStringLiteral("INSERT INTO ") + quoted(table.sqlName());
    if (present.empty())
        return s + QStringLiteral(" DEFAULT VALUES");
    QStringList names, marks;
    for (const ColumnInfo* c : present) {
        names << c->quotedName;
        marks << QStringLiteral("?");
    }
    return s + QStringLiteral(" (") + names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
           marks.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString updateStatement(const TableBase& table, const ColumnMap& columns)
{
    QStringList assignments;
    for (const ColumnInfo* c : presentColumns(table, columns))
        assignments << c->quotedName + QStringLiteral(" = ?");
    return QStringLiteral("UPDATE ") + quoted(table.sqlName()) + QStringLiteral(" SET ") +
           assignments.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") + table.keyColumn().quotedName +
           QStringLiteral(" = ?;");
}

QString deleteStatement(const TableBase& table)
{
    return QStringLiteral("DELETE FROM ") + quoted(table.sqlName()) + QStringLiteral(" WHERE ") +
           table.keyColumn().quotedName + QStringLiteral(" = ?;");
}

QString selectStatement(const TableBase& table, const SelectOptions& options)
{
    QString s = QStringLiteral("SELECT * FROM ") + quoted(table.sqlName());
    if (!options.whereEquals.isEmpty())
        s += QStringLiteral(" WHERE ") + quoted(options.whereEquals) + QStringLiteral(" = ?");
    if (!options.orderBy.isEmpty())
        s += QStringLiteral(" ORDER BY ") + quoted(options.orderBy) +
             (options.descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
    if (options.limit >= 0)
        s += QStringLiteral(" LIMIT ") + QString::number(options.limit);
    return s + QLatin1Char(';');
}

QString countStatement(const TableBase& table, const QString& countedColumn, const QString& whereEquals)
{
    const QString t = quoted(table.sqlName());
    return QStringLiteral("SELECT COUNT(%1.%2) AS \"c0\" FROM %1 WHERE %1.%3 = ?;")
        .arg(t, quoted(countedColumn), quoted(whereEquals));
}

} // namespace korvane
