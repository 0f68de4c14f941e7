#include "table/ScoreFormat.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace Callbreak {

std::string formatScore(float value)
{
    if (!std::isfinite(value))
        return defaultNumberFormat(value);
    // The shortest digits that read back as this float, in fixed notation:
    // the number as the player knows it (1.9, not 1.90000009537).
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    std::string digits = error == std::errc() ? std::string(buffer, end) : std::string("0");
    bool negative = !digits.empty() && digits[0] == '-';
    if (negative)
        digits.erase(0, 1);
    std::size_t point = digits.find('.');
    std::string whole = point == std::string::npos ? digits : digits.substr(0, point);
    std::string fraction = point == std::string::npos ? std::string() : digits.substr(point + 1);
    fraction.resize(std::max<std::size_t>(fraction.size(), 3), '0');
    // Two decimals, half away from zero: the sign is put back afterwards.
    bool up = fraction[2] >= '5';
    std::string kept = whole + fraction.substr(0, 2);
    if (up) {
        std::size_t i = kept.size();
        while (i > 0 && kept[i - 1] == '9')
            kept[--i] = '0';
        if (i == 0)
            kept.insert(kept.begin(), '1');
        else
            ++kept[i - 1];
    }
    whole = kept.substr(0, kept.size() - 2);
    fraction = kept.substr(kept.size() - 2);
    if (fraction[1] == '0')
        fraction.pop_back();
    bool zero = whole.find_first_not_of('0') == std::string::npos && fraction.find_first_not_of('0') == std::string::npos;
    return (negative && !zero ? "-" : "") + whole + "." + fraction;
}

std::string defaultNumberFormat(float value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.7g", static_cast<double>(value));
    return buffer;
}

} // namespace Callbreak
