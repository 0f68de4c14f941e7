// The remote tuning values and the defaults registered before the first
// fetch: the sign-up chips, the seven daily rewards and the free coins.
#pragma once

#include <array>
#include <cstdint>

namespace Callbreak {

struct RemoteDefault {
    const char* key;
    std::int64_t value;
};

inline constexpr std::array<RemoteDefault, 9> remoteDefaults{{
    {"config_sign_up_coins", 10000},
    {"day1", 50},
    {"day2", 100},
    {"day3", 150},
    {"day4", 200},
    {"day5", 300},
    {"day6", 400},
    {"day7", 1000},
    {"freeCoins", 100},
}};
static_assert(remoteDefaults.size() == 9, "sign-up chips, seven days of rewards, free coins");

inline constexpr const char* signUpCoinsKey = "config_sign_up_coins";
inline constexpr const char* freeCoinsKey = "freeCoins";

} // namespace Callbreak
