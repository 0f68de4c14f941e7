// Adding chips to a balance: a credit never wraps the 32-bit balance round
// to a negative number; it stops at the largest balance.
#pragma once

#include <cstdint>
#include <limits>

namespace Callbreak {

inline int addChips(int chips, int amount)
{
    std::int64_t sum = static_cast<std::int64_t>(chips) + static_cast<std::int64_t>(amount);
    if (sum > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (sum < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(sum);
}

} // namespace Callbreak
