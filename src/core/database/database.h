#pragma once

// The local database: AppDatabase, its 28 tables with their row classes and companions, and the
// connection that opens the file at the first statement.

#include "core/database/app_database.h"
