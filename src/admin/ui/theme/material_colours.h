#pragma once

#include <QColor>

// Material palette colours of the sample statistics pages.
namespace korvane::material_colours {

inline constexpr QRgb materialPurple = 0xFF9C27B0;
inline constexpr QRgb materialOrange = 0xFFFF9800;
inline constexpr QRgb materialGreen = 0xFF4CAF50;
inline constexpr QRgb materialGrey = 0xFF9E9E9E;
inline constexpr QRgb materialBlue = 0xFF2196F3;

} // namespace korvane::material_colours
