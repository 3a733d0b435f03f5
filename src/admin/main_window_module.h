#pragma once

#include <QtGlobal>
#include <functional>

class QWidget;

namespace korvane::state {
class ProviderContainer;
}

namespace korvane {

// The main window with its pages lives in a module next to the executable; the sign-in window
// starts without it.
inline constexpr char mainWindowModuleFile[] = "libkorvane_main_window.so";
inline constexpr char mainWindowModuleEntry[] = "korvane_create_main_window";

// Builds the main window (AdminMainScreen) inside parent; onLogout runs for LOGOUT.
using CreateMainWindow = QWidget* (*)(state::ProviderContainer& container, std::function<void()> onLogout,
                                      QWidget* parent);

} // namespace korvane

extern "C" Q_DECL_EXPORT QWidget* korvane_create_main_window(korvane::state::ProviderContainer& container,
                                                             std::function<void()> onLogout, QWidget* parent);
