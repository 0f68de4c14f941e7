// What a seat can infer about the cards it cannot see: for every other
// seat and suit, how many of that suit the player is likely to hold, from
// how many cards each holds, which suits each has shown it is out of, and
// which cards are still out. Unseen cards are taken as dealt at random
// within those limits; a strong player reasons the same way.
#pragma once

#include "rules/CardSet.h"
#include "rules/SeatKnowledge.h"

#include <array>

namespace Callbreak {

class HiddenCards {
public:
    explicit HiddenCards(const SeatKnowledge& seat);

    // The cards the other players hold between them.
    CardSet unseen() const { return outstanding; }

    // How many cards of `suit` (1-4) `seat` (0-3) is expected to hold (0
    // for the seat itself).
    double expected(int seat, int suit) const { return share[static_cast<std::size_t>(seat)][suitSlot(suit)]; }
    // The chance that `seat` holds one given unseen card of `suit`.
    double holdsCard(int seat, int suit) const;
    // The chance that `seat` holds at least one of `cards`, which are
    // unseen cards of one suit.
    double holdsAny(int seat, CardSet cards) const;
    // The chance that `seat` holds no card of `suit`.
    double voidIn(int seat, int suit) const { return 1.0 - holdsAny(seat, outstanding.inSuit(suit)); }

private:
    static std::size_t suitSlot(int suit) { return static_cast<std::size_t>(suit - 1); }

    CardSet outstanding;
    // [seat][suit]: expected count, fitted to each seat's number of cards
    // and to each suit's number of unseen cards.
    std::array<std::array<double, 4>, seatsPerMatch> share{};
};

} // namespace Callbreak
