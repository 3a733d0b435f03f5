#pragma once

#include "core/state/provider_container.h"

#include <QWidget>

namespace korvane {

// Builds the page of navigation entry index (0..12); a placeholder until that page exists.
QWidget* createPage(int index, state::ProviderContainer& container, QWidget* parent);

} // namespace korvane
