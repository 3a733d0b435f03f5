#pragma once

#include "admin/ui/theme/win98_auth_button.h"

namespace korvane {

// The Google sign-in button: a never-loading Win98AuthButton, as wide as its place and
// 40 pixels high. It stays enabled while a form is being submitted.
class GoogleSignInButton : public Win98AuthButton {
    Q_OBJECT
public:
    GoogleSignInButton(const QString& text, std::function<void()> onPressed, QWidget* parent = nullptr);
};

} // namespace korvane
