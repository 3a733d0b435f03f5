#pragma once

#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/ui/widgets/pill_label.h" // withOpacity

#include <QColor>
#include <cmath>

namespace korvane {

// Traffic-light colours of the Brain PC page: below the first bound green, below the second
// orange, otherwise (and for a value that is not a number) red.
inline QColor thresholdColor(double value, double orangeFrom, double redFrom)
{
    if (std::isnan(value))
        return QColor(Win98AdminTheme::errorRed);
    if (value < orangeFrom)
        return QColor(Win98AdminTheme::success);
    if (value < redFrom)
        return QColor(Win98AdminTheme::warning);
    return QColor(Win98AdminTheme::errorRed);
}

inline QColor usageColor(double percent)
{
    return thresholdColor(percent, 50, 80);
}

inline QColor temperatureColor(double celsius)
{
    return thresholdColor(celsius, 60, 80);
}

} // namespace korvane
