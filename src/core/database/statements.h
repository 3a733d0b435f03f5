#pragma once

// The statements the typed layer writes from the table descriptors. Values never appear in
// them: each is a "?" bound separately.

#include "core/database/table.h"

#include <QString>

namespace korvane {

// INSERT INTO "t" ("a", "b") VALUES (?, ?) — the map's columns in the table's column order;
// INSERT INTO "t" DEFAULT VALUES for an empty map.
QString insertStatement(const TableBase& table, const ColumnMap& columns);
// UPDATE "t" SET "a" = ?, "b" = ? WHERE "id" = ?;
QString updateStatement(const TableBase& table, const ColumnMap& columns);
// DELETE FROM "t" WHERE "id" = ?;
QString deleteStatement(const TableBase& table);

struct SelectOptions {
    QString whereEquals; // a column compared with the one parameter; none when empty
    QString orderBy;     // none when empty
    bool descending = false;
    int limit = -1; // none when negative
};
// SELECT * FROM "t" [WHERE "c" = ?] [ORDER BY "o" ASC|DESC] [LIMIT n];
QString selectStatement(const TableBase& table, const SelectOptions& options);
// SELECT COUNT("t"."c") AS "c0" FROM "t" WHERE "t"."w" = ?;
QString countStatement(const TableBase& table, const QString& countedColumn, const QString& whereEquals);

// The map's values in the order of insertStatement / updateStatement.
std::vector<SqlValue> orderedValues(const TableBase& table, const ColumnMap& columns);

} // namespace korvane
