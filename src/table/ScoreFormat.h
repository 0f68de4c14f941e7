// How the table writes numbers: scores on the scorecard and the totals and
// bids beside the seats.
#pragma once

#include <string>

namespace Callbreak {

// The scorecard's "{0:0.0#}": fixed point with one decimal at least and two
// at most, rounded half away from zero on the value's shortest decimal form
// (4 -> "4.0", 0.25 -> "0.25", -3 -> "-3.0", 1.9000001f -> "1.9").
std::string formatScore(float value);

// The default text of a 32-bit float: at most seven significant digits,
// trailing zeros and a trailing point dropped (1.9000001f -> "1.9",
// 3.0f -> "3", -2.2f -> "-2.2").
std::string defaultNumberFormat(float value);

} // namespace Callbreak
