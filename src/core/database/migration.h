#pragma once

#include "core/database/sqlite_connection.h"
#include "core/database/table.h"

#include <functional>
#include <vector>

namespace korvane {

// What the migration handlers may do with the file being opened.
class Migrator {
public:
    Migrator(SqliteConnection& connection, const std::vector<const SchemaEntity*>& entities)
        : m_connection(connection), m_entities(entities)
    {
    }
    // Every entity's statement, in creation order.
    void createAll();
    void create(const SchemaEntity& entity) { execute(entity.createStatement()); }
    void execute(const QString& sql) { m_connection.execute(sql); }
    bool hasColumn(const QString& table, const QString& column) { return m_connection.hasColumn(table, column); }
    SqliteConnection& connection() { return m_connection; }

private:
    SqliteConnection& m_connection;
    const std::vector<const SchemaEntity*>& m_entities;
};

struct MigrationStrategy {
    std::function<void(Migrator&)> onCreate;
    std::function<void(Migrator&, int from, int to)> onUpgrade;
    std::function<void(Migrator&)> beforeOpen;
};

// What a database object hands the connection so that it can bring a file to its version.
class DatabaseSchema {
public:
    virtual ~DatabaseSchema() = default;
    virtual int schemaVersion() const = 0;
    virtual const MigrationStrategy& migration() = 0;
    virtual std::vector<const SchemaEntity*> allSchemaEntities() = 0;
};

// Reads user_version; when it is not the current one, creates all (0) or upgrades (any other
// version) and records the current version, all in one transaction (BEGIN IMMEDIATE … COMMIT):
// a failing or interrupted run changes nothing in the file. Then runs beforeOpen, outside the
// transaction.
void runVersionProtocol(SqliteConnection& connection, DatabaseSchema& schema);

} // namespace korvane
