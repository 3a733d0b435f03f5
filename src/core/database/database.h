#pragma once

// The local database: AppDatabase, its 28 tables with their row classes and companions, and the
// connection that opens the file at the first statement.

#include "core/database/app_database.h"
#include "core/database/body_tables.h"
#include "core/database/exercise_tables.h"
#include "core/database/gamification_tables.h"
#include "core/database/nutrition_tables.h"
#include "core/database/training_plan_tables.h"
#include "core/database/user_tables.h"
