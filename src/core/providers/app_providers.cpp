#include "core/providers/app_providers.h"

#include "core/database/app_database.h"

namespace korvane {

std::shared_ptr<AppDatabase> makeDefaultDatabase(state::Ref& ref)
{
    auto db = std::make_shared<AppDatabase>(_openConnection());
    ref.onDispose([db] { db->close(); });
    return db;
}

} // namespace korvane
