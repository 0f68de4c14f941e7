#include "base/Random.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>

namespace base {

std::uint64_t Random::clockSeed()
{
    // Two clock readings of a fresh process, or two decks built within one
    // tick, must not share a seed: mix in a counter.
    static std::atomic<std::uint64_t> calls{0};
    auto ticks = static_cast<std::uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
    return ticks ^ (++calls * 0x9E3779B97F4A7C15ULL);
}

Random& Random::shared()
{
    static Random source(clockSeed());
    return source;
}

void Random::seedShared(std::uint64_t seed)
{
    shared().reseed(seed);
}

std::uint64_t Random::splitMix(std::uint64_t& value)
{
    std::uint64_t z = (value += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

void Random::reseed(std::uint64_t seed)
{
    for (std::uint64_t& word : state)
        word = splitMix(seed);
}

std::uint64_t Random::next()
{
    const std::uint64_t result = std::rotl(state[1] * 5, 7) * 9;
    const std::uint64_t shifted = state[1] << 17;
    state[2] ^= state[0];
    state[3] ^= state[1];
    state[1] ^= state[2];
    state[0] ^= state[3];
    state[2] ^= shifted;
    state[3] = std::rotl(state[3], 45);
    return result;
}

int Random::Range(int min, int max)
{
    if (max <= min)
        return min;
    // Multiply-and-shift maps 64 random bits onto the span; the few draws
    // whose low half falls below 2^64 mod span are redrawn, so that every
    // result is exactly equally likely. Divides only in that rare case.
    __extension__ using Wide = unsigned __int128;
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    Wide product = static_cast<Wide>(next()) * span;
    if (static_cast<std::uint64_t>(product) < span) {
        const std::uint64_t threshold = (0 - span) % span;
        while (static_cast<std::uint64_t>(product) < threshold)
            product = static_cast<Wide>(next()) * span;
    }
    return static_cast<int>(min + static_cast<std::int64_t>(product >> 64));
}

float Random::Range(float min, float max)
{
    // 24 bits fill a float's mantissa; dividing by 2^24 - 1 makes both ends reachable.
    constexpr std::uint64_t steps = (1U << 24) - 1;
    const float unit = static_cast<float>(next() >> 40) / static_cast<float>(steps);
    const float value = min + (max - min) * unit;
    // Rounding may step just past an end.
    return min <= max ? std::clamp(value, min, max) : std::clamp(value, max, min);
}

} // namespace base
