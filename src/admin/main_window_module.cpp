#include "admin/main_window_module.h"

#include "admin/features/admin_main_screen/admin_main_screen.h"

#include <type_traits>

// Checked against the loader's type at compile time.
static_assert(std::is_same_v<decltype(&korvane_create_main_window), korvane::CreateMainWindow>);

QWidget* korvane_create_main_window(korvane::state::ProviderContainer& container, std::function<void()> onLogout,
                                    QWidget* parent)
{
    return new korvane::AdminMainScreen(container, std::move(onLogout), parent);
}
