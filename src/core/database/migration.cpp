#include "core/database/migration.h"

#include <sqlite3.h>

namespace korvane {

namespace {

int readUserVersion(SqliteConnection& connection)
{
    SqliteStatement st(connection, QStringLiteral("PRAGMA user_version;"), {});
    return st.step() ? int(std::get<std::int64_t>(st.row().at(0))) : 0;
}

// Undoes what the failed transaction wrote. SQLite rolls some failures back by itself (a full
// disk, an I/O error); the failure that got here is the one the caller reports.
void rollBack(SqliteConnection& connection)
{
    if (!connection.handle() || sqlite3_get_autocommit(connection.handle()))
        return;
    try {
        connection.execute(QStringLiteral("ROLLBACK"));
    } catch (...) {
    }
}

} // namespace

void Migrator::createAll()
{
    for (const SchemaEntity* e : m_entities)
        create(*e);
}

void runVersionProtocol(SqliteConnection& connection, DatabaseSchema& schema)
{
    const int oldVersion = readUserVersion(connection);
    const int version = schema.schemaVersion();
    const MigrationStrategy& strategy = schema.migration();
    const auto entities = schema.allSchemaEntities();
    Migrator migrator(connection, entities);

    if (oldVersion != version) {
        // Creation or upgrade and the new user_version commit together: a run that is stopped
        // half-way (a lock, a kill, a full disk) leaves the file as it was, and the next
        // opening starts again from the same version.
        connection.execute(QStringLiteral("BEGIN IMMEDIATE"));
        try {
            // Another console may have brought the file up to date before the lock was ours.
            const int lockedVersion = readUserVersion(connection);
            if (lockedVersion != version) {
                if (lockedVersion == 0) {
                    if (strategy.onCreate)
                        strategy.onCreate(migrator);
                } else if (strategy.onUpgrade) {
                    strategy.onUpgrade(migrator, lockedVersion, version);
                }
                connection.execute(QStringLiteral("PRAGMA user_version = %1;").arg(version));
            }
            connection.execute(QStringLiteral("COMMIT"));
        } catch (...) {
            rollBack(connection);
            throw;
        }
    }
    // After the transaction: inside one the pragma does nothing.
    if (strategy.beforeOpen)
        strategy.beforeOpen(migrator);
}

} // namespace korvane
