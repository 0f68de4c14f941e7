// What one seat can work out from its view of the match (SeatView) beyond
// what the view says outright: its cards and the cards played as sets, how
// many cards each player still holds, and which suits each player has
// shown it is out of. It reads the view and nothing else, so whatever
// decides from it cannot see another hand or the deck.
#pragma once

#include "rules/CardSet.h"
#include "rules/Match.h"

#include <array>
#include <vector>

namespace Callbreak {

class SeatKnowledge {
public:
    // `seen` must outlive the knowledge.
    explicit SeatKnowledge(const SeatView& seen);

    const SeatView& view() const { return seen; }
    int seat() const { return seen.seat; }
    // The cards this seat still holds.
    CardSet hand() const { return held; }
    // Every card played this round, the trick in progress included.
    CardSet played() const { return playedCards; }
    // The bid of `seat` (0-3), or -1 while it has not bid this round.
    int bid(int seat) const { return seen.bids[slot(seat)].value_or(-1); }
    int tricksWon(int seat) const { return seen.tricksWon[slot(seat)]; }
    // How many cards `seat` still holds.
    int cardsHeld(int seat) const { return cardsPerHand - plays[slot(seat)]; }
    // Tricks still to be taken this round, the one in progress included.
    int tricksLeft() const { return cardsPerHand - static_cast<int>(seen.tricks.size()); }
    // Whether `seat` has shown it holds no more cards of `suit`: it played
    // off the suit led, or, off the suit led, played no spade.
    bool shownVoid(int seat, int suit) const { return (voids[slot(seat)] >> suit & 1U) != 0; }
    // While this seat's card is due: the seats still to play after it in
    // the trick in progress, in turn order.
    std::vector<int> seatsAfter() const;

    // The seat `steps` places after `seat` in the turn order 0, 1, 2, 3, 0, ...
    static int following(int seat, int steps) { return (seat + steps) % seatsPerMatch; }

private:
    static std::size_t slot(int seat) { return static_cast<std::size_t>(seat); }
    void learn(const PlayedCard* trick, std::size_t cards);

    const SeatView& seen;
    CardSet held;
    CardSet playedCards;
    std::array<int, seatsPerMatch> plays{};
    std::array<unsigned, seatsPerMatch> voids{}; // bit s: out of suit s
};

} // namespace Callbreak
