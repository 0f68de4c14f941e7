// One load player's table in a Callbreak match: it keeps its hand and the
// trick under way from the match messages, bids at once when its cards
// come, and plays the first legal card as soon as its turn starts.
#pragma once

#include "net/wire/ParamObject.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace loadplay {

// What the table sends back, if anything.
struct Answer {
    std::string command;
    net::ParamObject params;
};

class TablePlay {
public:
    explicit TablePlay(std::int32_t playerId = 0) : me(playerId) {}

    std::optional<Answer> handle(const std::string& command, const net::ParamObject& params);

    int roundsScored() const { return scored; }
    bool matchOver() const { return scored == 5; }

private:
    std::int32_t me;
    std::vector<int> hand;
    std::optional<int> ledSuit;
    int cardsInTrick = 0;
    int scored = 0;
};

} // namespace loadplay
