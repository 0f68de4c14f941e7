// One trick (`Subround`) and one deal of 13 tricks (`Round`).
#pragma once

#include "rules/Card.h"
#include "rules/Deck.h"

#include <cstdint>
#include <vector>

namespace Callbreak {

class Subround {
public:
    Subround()
    {
        cards.reserve(4);
        playerTurnSequence.reserve(4);
    }

    std::vector<Card> cards;             // in the order played
    std::vector<int> playerTurnSequence; // entry k: id of the player of cards[k]
    int winnerId = 0;                    // once decided
};

class Round {
public:
    Deck deck;
    std::vector<Subround> subRounds; // the completed tricks, in play order

    // A placeholder before the first deal; its deck is not shuffled.
    Round() = default;
    // A round with its deck shuffled from `shuffleSeed`.
    explicit Round(std::uint64_t shuffleSeed)
    {
        deck.shuffle(shuffleSeed);
        subRounds.reserve(13);
    }
};

} // namespace Callbreak
