#include "admin/ui/theme/google_sign_in_button.h"

namespace korvane {

GoogleSignInButton::GoogleSignInButton(const QString& text, std::function<void()> onPressed, QWidget* parent)
    : Win98AuthButton(text, std::move(onPressed), {.isLoading = false, .width = std::nullopt, .height = 40}, parent)
{
}

} // namespace korvane
