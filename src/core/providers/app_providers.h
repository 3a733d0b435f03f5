#pragma once

#include "engine/native_engine.h"
#include "state/providers.h"

#include <memory>

namespace korvane {

// The process-wide engine. Every invalidation recomputes it and tells all watchers, also when
// the engine object stays the same (its initialised state may have changed); after
// NativeEngine::dispose the recomputation yields a fresh, uninitialised engine.
inline const state::Provider<std::shared_ptr<NativeEngine>> engineProvider{
    "engineProvider", [](state::Ref&) { return NativeEngine::instance(); }};

} // namespace korvane
