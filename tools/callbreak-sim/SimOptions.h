// The command line of callbreak-sim.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace Callbreak {

struct SimOptions {
    long long matches = 1;
    std::optional<std::uint64_t> seed;
    std::string logPath; // empty: no match log
    bool quiet = false;
    float frameSeconds = 0.5f;
    bool help = false;
    // Play on the match state machine with this many smart computer players
    // (seat 1 first) against solo computer players, instead of solo matches.
    std::optional<int> smartSeats;
};

struct OptionsError {
    std::string message;
};

// The options, or what is wrong with the command line.
std::variant<SimOptions, OptionsError> parseSimOptions(const std::vector<std::string>& arguments);

extern const char* const simUsage;

} // namespace Callbreak
