#pragma once

#include <QString>

namespace korvane {

// Shortest text that reads back as the same double; whole values keep one decimal zero
// ("45.0"); exponent form below 1e-6 and from 1e21 on ("1e-7", "1e+21"); "NaN", "Infinity".
QString formatDouble(double value);

// Fixed number of decimals, ties rounded away from zero on the exact binary value
// (2.5 -> "3", 1.005 -> "1.00"); from 1e21 on the shortest form as above.
QString formatFixed(double value, int decimals);

// A clock or calendar field in two digits (7 -> "07").
QString twoDigits(int value);

} // namespace korvane
