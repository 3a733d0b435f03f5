#pragma once

#include <QColor>
#include <cmath>

namespace korvane {

// Traffic-light colours of the Brain PC page: below the first bound green, below the second
// orange, otherwise (and for a value that is not a number) red.
inline QColor thresholdColor(double value, double orangeFrom, double redFrom)
{
    if (std::isnan(value))
        return QColor(0xFFFF0000);
    if (value < orangeFrom)
        return QColor(0xFF008000);
    if (value < redFrom)
        return QColor(0xFFFF8000);
    return QColor(0xFFFF0000);
}

inline QColor usageColor(double percent)
{
    return thresholdColor(percent, 50, 80);
}

inline QColor temperatureColor(double celsius)
{
    return thresholdColor(celsius, 60, 80);
}

// colour at a share of full opacity (0.2 = 20 %).
inline QColor withOpacity(QColor colour, double opacity)
{
    colour.setAlphaF(float(opacity));
    return colour;
}

} // namespace korvane
