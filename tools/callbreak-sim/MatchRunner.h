// Plays whole solo matches through the real host and rule engine on a
// simulated clock, one frame at a time.
#pragma once

#include "rules/MatchLog.h"
#include "rules/CallbreakServer.h"

#include <optional>
#include <string>
#include <vector>

namespace Callbreak {

struct MatchSetup {
    std::string humanName = "You";
    int humanAvatarId = 0;
    HostSettings host;
    float frameSeconds = 0.5f; // must stay under one second
};

struct MatchResult {
    bool finished = false; // false when the match stalled (a fault in the rules)
    std::vector<std::string> names; // by player id
    std::vector<float> totals;      // by player id
    long long plays = 0;
    long long frames = 0;
};

// Plays one match; writes the match log to `log` when it is not null.
MatchResult playMatch(const MatchSetup& setup, MatchLog* log);

} // namespace Callbreak
