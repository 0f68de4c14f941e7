// The engine random source. `Random::shared()` is the process-wide generator
// for gameplay choices (bot names, avatars); whoever needs a stream of its
// own (a shuffled deck) builds a separate `Random` from a seed.
//
// Draws are computed here from the generator's raw 64-bit output, not through
// the standard distributions, so a seed gives the same numbers with every
// standard library: a seeded run can be replayed anywhere.
#pragma once

#include <array>
#include <cstdint>

namespace base {

class Random {
public:
    explicit Random(std::uint64_t seed) { reseed(seed); }

    // A seed taken from the system clock.
    static std::uint64_t clockSeed();

    // The process-wide source; seeded from the clock until `seedShared`.
    static Random& shared();
    static void seedShared(std::uint64_t seed);

    // A whole number from `min` up to but not including `max`, each equally
    // likely; `min` when `max` <= `min`.
    int Range(int min, int max);

    // A number from `min` to `max`, both included.
    float Range(float min, float max);

    // The next 64 raw bits.
    std::uint64_t next();

    // One step of the splitmix64 sequence: advances `state` and returns a
    // well-mixed 64-bit value. Turns one seed into many unrelated ones.
    static std::uint64_t splitMix(std::uint64_t& state);

private:
    void reseed(std::uint64_t seed);

    // xoshiro256**: small, fast and statistically strong; a deck builds a
    // fresh generator for every shuffle, so a cheap start matters.
    std::array<std::uint64_t, 4> state;
};

} // namespace base
