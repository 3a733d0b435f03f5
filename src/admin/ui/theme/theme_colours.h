#pragma once

#include "admin/ui/theme/win98_admin_theme.h"

#include <QColor>

// The theme's named colours as QColor, for pens, brushes and palettes.
namespace korvane::theme_colours {

inline const QColor kBlack{Win98AdminTheme::black};
inline const QColor kWhite{Win98AdminTheme::white};
inline const QColor kGrey{Win98AdminTheme::grey};
inline const QColor kNavy{Win98AdminTheme::navy};
inline const QColor kGreen{Win98AdminTheme::success};
inline const QColor kRed{Win98AdminTheme::errorRed};
inline const QColor kOrange{Win98AdminTheme::warning};
inline const QColor kBlue{Win98AdminTheme::info};

} // namespace korvane::theme_colours
