#pragma once

#include "core/state/providers.h"

#include <QWidget>
#include <array>
#include <functional>

namespace korvane {

// Builds the page of one navigation entry inside parent.
using PageFactory = std::function<QWidget*(state::ProviderContainer& container, QWidget* parent)>;

// One navigation entry and the page it shows.
struct AdminPage {
    int index;         // position in the navigation list
    const char* label; // the entry's text and the page window's title suffix
    const char* icon;  // Material Design icon name
    PageFactory create;
};

inline constexpr int adminNavItemCount = 13;
using AdminPageTable = std::array<AdminPage, adminNavItemCount>;

// The console's pages in navigation order.
const AdminPageTable& adminPages();

// The table the main window builds its list and pages from; tests override it in the root
// scope to put stand-ins in place of pages they do not exercise.
inline const state::Provider<AdminPageTable> adminPagesProvider{"adminPagesProvider",
                                                                [](state::Ref&) { return adminPages(); }};

} // namespace korvane
