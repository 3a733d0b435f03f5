#pragma once

#include "admin/features/feature_flags/feature_flag.h"
#include "core/state/providers.h"

namespace korvane {

// The flags for the whole run: kept alive so a switch survives leaving the page; every
// change replaces the map as a whole.
inline const state::StateProvider<FeatureFlagMap> featureFlagsProvider{
    "featureFlagsProvider", [](state::Ref&) { return initialFeatureFlags(); }};

} // namespace korvane
