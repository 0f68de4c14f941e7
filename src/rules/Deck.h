// The 52 cards of one deal, shuffled once per round and dealt from the top.
#pragma once

#include "rules/Card.h"

#include <cstdint>
#include <vector>

namespace Callbreak {

class Deck {
public:
    std::vector<Card> deck; // in dealing order
    int cardsUsed = 0;      // the next card dealt is deck[cardsUsed]

    // The 52 cards in index order: position p holds card index p.
    Deck();

    // Shuffles with a fresh generator seeded from the clock.
    void shuffle();
    // Shuffles with a fresh generator seeded from `seed`; the same seed gives
    // the same order. Every order of the cards is equally likely: step i
    // exchanges position i with a position drawn from i to the end.
    void shuffle(std::uint64_t seed);

    // The next card from the top. Throws std::out_of_range when all are dealt.
    Card dealCard();
    int cardsLeft() const { return static_cast<int>(deck.size()) - cardsUsed; }
};

} // namespace Callbreak
