// A plain list of cards; the game keeps one per trick a player has won.
#pragma once

#include "rules/Card.h"

#include <vector>

namespace Callbreak {

class Hand {
public:
    std::vector<Card> h;

    Hand() = default;
    explicit Hand(std::vector<Card> ca) : h(std::move(ca)) {}

    void clear() { h.clear(); }
    void addCard(const Card& c) { h.push_back(c); }
    void addCards(std::vector<Card> ca) { h = std::move(ca); }
    // Removes the first card equal to `c`; false when there is none.
    bool removeCard(const Card& c);
    // Throws std::out_of_range for a position outside the list.
    void removeCard(int position);
    int getCardCount() const { return static_cast<int>(h.size()); }
    // Throws std::out_of_range for a position outside the list.
    const Card& getCard(int position) const { return h.at(static_cast<std::size_t>(position)); }

    // Orders the cards hearts, diamonds, clubs, spades, each from 2 up to ace.
    void sortBySuit();
};

} // namespace Callbreak
