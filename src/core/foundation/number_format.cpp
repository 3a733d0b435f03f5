#include "core/foundation/number_format.h"

#include <charconv>
#include <cmath>
#include <string>

namespace korvane {

QString formatDouble(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    if (value == 0)
        return std::signbit(value) ? QStringLiteral("-0.0") : QStringLiteral("0.0");

    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string sci(buf, res.ptr);
    std::string out;
    if (sci[0] == '-') {
        out = "-";
        sci.erase(0, 1);
    }
    // sci is d[.ddd]e±x: collect the digits and the decimal exponent.
    const auto ePos = sci.find('e');
    std::string digits;
    for (size_t i = 0; i < ePos; ++i)
        if (sci[i] != '.')
            digits += sci[i];
    const int exp10 = std::stoi(sci.substr(ePos + 1));
    const int k = int(digits.size());
    const int n = exp10 + 1; // value = 0.digits * 10^n

    if (k <= n && n <= 21) {
        out += digits + std::string(size_t(n - k), '0') + ".0";
    } else if (0 < n && n <= 21) {
        out += digits.substr(0, size_t(n)) + "." + digits.substr(size_t(n));
    } else if (-6 < n && n <= 0) {
        out += "0." + std::string(size_t(-n), '0') + digits;
    } else {
        out += digits.substr(0, 1);
        if (k > 1)
            out += "." + digits.substr(1);
        out += 'e';
        out += (n - 1 >= 0) ? "+" : "-";
        out += std::to_string(std::abs(n - 1));
    }
    return QString::fromStdString(out);
}

QString formatFixed(double value, int decimals)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    if (std::fabs(value) >= 1e21)
        return formatDouble(value);
    if (decimals < 0)
        decimals = 0;

    // The exact decimal expansion of a double has at most 1074 fractional digits.
    std::string exact(1400, '\0');
    auto res =
        std::to_chars(exact.data(), exact.data() + exact.size(), std::fabs(value), std::chars_format::fixed, 1074);
    exact.resize(size_t(res.ptr - exact.data()));
    const auto dot = exact.find('.');
    std::string intPart = exact.substr(0, dot);
    std::string frac = exact.substr(dot + 1);
    std::string kept = intPart + frac.substr(0, size_t(decimals));
    const bool roundUp = frac.size() > size_t(decimals) && frac[size_t(decimals)] >= '5';
    if (roundUp) {
        int i = int(kept.size()) - 1;
        while (i >= 0 && kept[size_t(i)] == '9') {
            kept[size_t(i)] = '0';
            --i;
        }
        if (i < 0)
            kept.insert(kept.begin(), '1');
        else
            ++kept[size_t(i)];
    }
    const size_t intLen = kept.size() - size_t(decimals);
    std::string out = std::signbit(value) ? "-" : "";
    out += kept.substr(0, intLen);
    if (decimals > 0)
        out += "." + kept.substr(intLen);
    return QString::fromStdString(out);
}

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace korvane
