// The ads bridge's enumerations, with the numbers the advertising SDK takes,
// and the sizes of the dummy banner panel that stands in for each banner
// size where there is no SDK.
#pragma once

#include "engine/Math.h"

#include <array>

namespace Orvexa {

enum class BannerSize {
    STANDARD_BANNER = 0,
    LARGE_BANNER = 1,
    IAB_MEDIUM_RECTANGLE = 2,
    IAB_FULLSIZE_BANNER = 3,
    IAB_LEADERBOARD = 4,
    ADAPTIVE_BANNER = 5,
};

enum class BannerPosition { TOP = 0, BOTTOM = 1 };

enum class AdOrientation { PORTRAIT = 0, LANDSCAPE = 1 };

// Dummy banner sizes in canvas units, by BannerSize number. The adaptive
// banner's width 0 means the whole width of the canvas.
inline constexpr std::array<engine::Vec2, 6> dummyBannerSizes{{
    {840, 131},
    {840, 262},
    {787, 656},
    {1911, 236},
    {1228, 157},
    {0, 210},
}};
static_assert(dummyBannerSizes.size() == static_cast<std::size_t>(BannerSize::ADAPTIVE_BANNER) + 1);

} // namespace Orvexa
