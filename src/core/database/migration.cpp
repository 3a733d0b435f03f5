#include "core/database/migration.h"

namespace korvane {

void Migrator::createAll()
{
    for (const SchemaEntity* e : m_entities)
        create(*e);
}

void runVersionProtocol(SqliteConnection& connection, DatabaseSchema& schema)
{
    int oldVersion = 0;
    {
        SqliteStatement st(connection, QStringLiteral("PRAGMA user_version;"), {});
        if (st.step())
            oldVersion = int(std::get<std::int64_t>(st.row().at(0)));
    }
    const int version = schema.schemaVersion();
    const auto entities = schema.allSchemaEntities();
    const MigrationStrategy& strategy = schema.migration();
    Migrator migrator(connection, entities);

    if (oldVersion == 0) {
        if (strategy.onCreate)
            strategy.onCreate(migrator);
    } else if (oldVersion != version) {
        if (strategy.onUpgrade)
            strategy.onUpgrade(migrator, oldVersion, version);
    }
    if (strategy.beforeOpen)
        strategy.beforeOpen(migrator);
    if (oldVersion != version)
        connection.execute(QStringLiteral("PRAGMA user_version = %1;").arg(version));
}

} // namespace korvane
