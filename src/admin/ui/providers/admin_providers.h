#pragma once

#include "core/state/providers.h"

namespace korvane {

// The selected entry of the main window's navigation list (0 to 12); starts at the dashboard
// and lives as long as the state container.
inline const state::StateProvider<int> adminNavIndexProvider{"adminNavIndexProvider", [](state::Ref&) { return 0; }};

} // namespace korvane
