#pragma once

#include "core/engine/native_engine.h"
#include "core/state/providers.h"

#include <memory>

namespace korvane {

class AppDatabase;

// The body used where nothing overrides databaseProvider: a database over _openConnection()
// that is closed when the provider is disposed.
std::shared_ptr<AppDatabase> makeDefaultDatabase(state::Ref& ref);

// The one local database. Start-up overrides it in the root scope with the object it built, so
// in the running console the body above never runs and the database is never closed.
inline const state::Provider<std::shared_ptr<AppDatabase>> databaseProvider{"databaseProvider", makeDefaultDatabase};

// The process-wide engine. Every invalidation recomputes it and tells all watchers, also when
// the engine object stays the same (its initialised state may have changed); after
// NativeEngine::dispose the recomputation yields a fresh, uninitialised engine.
inline const state::Provider<std::shared_ptr<NativeEngine>> engineProvider{
    "engineProvider", [](state::Ref&) { return NativeEngine::instance(); }};

} // namespace korvane
