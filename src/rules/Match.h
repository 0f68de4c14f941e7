// One match of five rounds as a state machine, with no table, no clock and
// no random source in it. Whoever runs the match (the game server's room
// extension, a simulator, a test) deals each round from a deck it shuffled,
// feeds the seats' bids and cards in, and paces the pauses itself. Every
// step answers either a refusal, changing nothing, or the events it caused,
// in order.
//
// Seats are player indexes 0-3 (player id - 1). Round r (1-5) is bid first
// and led first by seat (r - 1) mod 4; bids and cards then go round the
// table in seat order 0, 1, 2, 3, 0, ...; the winner of a trick leads the
// next. A round's phases, and the step that leaves each:
//
//   Dealing     deal()        (before every round)
//   Bidding     bid()         four bids, each from the seat bidder() names
//   Playing     play()        one card from the seat turn() names
//   TrickOver   nextTrick()   four cards down and the trick taken
//   RoundOver   scoreRound()  thirteen tricks taken
//   MatchOver                 after the fifth round's score
//
// The pauses TrickOver and RoundOver exist so that the caller can let the
// players see the finished trick or round before it goes on; a caller with
// nothing to show calls the next step at once.
#pragma once

#include "rules/CardRules.h"
#include "rules/Deck.h"
#include "rules/Refusal.h"

#include <algorithm>
#include <array>
#include <optional>
#include <variant>
#include <vector>

namespace Callbreak {

inline constexpr int seatsPerMatch = 4;
inline constexpr int cardsPerHand = 13;
inline constexpr int roundsPerMatch = 5;
inline constexpr int highestBid = 13;

enum class MatchPhase { Dealing, Bidding, Playing, TrickOver, RoundOver, MatchOver };

struct PlayedCard {
    int seat;
    int card;
};

// A completed trick: its cards in play order (the first led) and the seat
// that took it.
struct TakenTrick {
    std::array<PlayedCard, seatsPerMatch> cards;
    int winner;
};

// Events, one per thing that happened.
struct RoundDealt {
    int round;                                         // 1-5
    std::array<std::vector<int>, seatsPerMatch> hands; // by seat, in the order dealt
};
struct BidDue {
    int seat;
};
struct BidPlaced {
    int seat;
    int bid;
};
struct PlayDue {
    int seat;
};
struct CardPlayed {
    int seat;
    int card;
};
struct TrickTaken {
    int trick;  // 1-13 within the round
    int winner; // seat
    int tricks; // the winner's tricks this round, this one included
};
struct RoundScored {
    int round;
    std::array<float, seatsPerMatch> scores; // this round's, by seat
    std::array<float, seatsPerMatch> totals; // running totals, by seat
};
struct MatchEnded {
    std::array<float, seatsPerMatch> totals;
};
using MatchEvent = std::variant<RoundDealt, BidDue, BidPlaced, PlayDue, CardPlayed, TrickTaken, RoundScored, MatchEnded>;

// What a step did: refused (and nothing changed), or these events happened.
struct MatchStep {
    std::optional<Refusal> refusal;
    std::vector<MatchEvent> events;

    bool accepted() const { return !refusal; }
};

// Everything one seat may know at a moment of the match, and nothing more:
// its own cards, the bids, the cards played and the scores. This is what a
// computer player decides from; it never sees another hand or the deck.
struct SeatView {
    int seat = 0;
    MatchPhase phase = MatchPhase::Dealing;
    int round = 0;       // 1-5; 0 before the first deal
    int firstPlayer = 0; // the seat that bid first and led the round's first trick
    std::vector<int> hand;  // the cards still held, in the order dealt
    std::vector<int> dealt; // the 13 cards dealt this round, in the order dealt
    std::array<std::optional<int>, seatsPerMatch> bids; // this round's bids placed so far
    std::array<int, seatsPerMatch> tricksWon{};         // this round
    std::vector<PlayedCard> trick;     // the trick in progress, in play order
    std::vector<TakenTrick> tricks;    // this round's completed tricks, in play order
    std::array<float, seatsPerMatch> totals{}; // running totals of the scored rounds
    bool toBid = false;     // this seat's bid is due
    bool toPlay = false;    // this seat's card is due
    std::vector<int> legal; // when toPlay: the cards it may play, in hand order
};

class Match {
public:
    // A match before its first deal (phase Dealing, round 0).
    Match() = default;

    MatchPhase phase() const { return currentPhase; }
    // The round being played, or the last one scored; 0 before the first deal.
    int round() const { return roundNumber; }
    // The seat that bids first and leads the first trick of that round
    // (round 1's before the first deal).
    int firstPlayer() const { return (std::max(roundNumber, 1) - 1) % seatsPerMatch; }
    // The seat whose bid is due, while bidding.
    std::optional<int> bidder() const;
    // The seat whose card is due, while playing.
    std::optional<int> turn() const;

    // Deals the next round from `deck` as it lies: 13 passes, each giving
    // the next card to seats 0, 1, 2 and 3 in turn. Only in phase Dealing;
    // the deck must hold each of the 52 cards once (NotADeck otherwise).
    // Events: RoundDealt, BidDue.
    MatchStep deal(const Deck& deck);
    // Seat `seat` bids `tricks` (0-13). Events: BidPlaced, then BidDue for
    // the next seat or, after the fourth bid, PlayDue for the first player.
    MatchStep bid(int seat, int tricks);
    // Seat `seat` plays `card`, which it must hold and may play by
    // checkPlay. Events: CardPlayed, then PlayDue for the next seat or,
    // after the fourth card, TrickTaken (phase TrickOver, or RoundOver after
    // the thirteenth trick).
    MatchStep play(int seat, int card);
    // Leaves TrickOver: the winner leads the next trick. Events: PlayDue.
    MatchStep nextTrick();
    // Leaves RoundOver: scores the round. Events: RoundScored, and after the
    // fifth round MatchEnded (phase MatchOver), else the match waits for the
    // next deal (phase Dealing).
    MatchStep scoreRound();

    // The cards `seat` may play now: empty unless its card is due.
    std::vector<int> legalCards(int seat) const;
    // What `seat` may know now (see SeatView). `seat` must be 0-3.
    SeatView view(int seat) const;

    // The round's record, as the server keeps it for a player's rejoin and
    // for its match log. `seat` must be 0-3.
    const std::vector<int>& hand(int seat) const { return hands.at(static_cast<std::size_t>(seat)); }
    const std::vector<int>& dealtHand(int seat) const { return dealt.at(static_cast<std::size_t>(seat)); }
    std::optional<int> bidOf(int seat) const { return bids.at(static_cast<std::size_t>(seat)); }
    int tricksWon(int seat) const { return won.at(static_cast<std::size_t>(seat)); }
    const std::vector<PlayedCard>& currentTrick() const { return trick; }
    const std::vector<TakenTrick>& takenTricks() const { return taken; }
    // The last scored round's scores (zeros before the first) and the totals.
    const std::array<float, seatsPerMatch>& lastScores() const { return scores; }
    const std::array<float, seatsPerMatch>& totals() const { return runningTotals; }

private:
    static bool validSeat(int seat) { return seat >= 0 && seat < seatsPerMatch; }
    std::optional<int> ledSuit() const;
    int nextSeat() const;

    MatchPhase currentPhase = MatchPhase::Dealing;
    int roundNumber = 0;
    int toAct = 0; // the seat whose bid or card is due
    std::array<std::vector<int>, seatsPerMatch> hands;
    std::array<std::vector<int>, seatsPerMatch> dealt;
    std::array<std::optional<int>, seatsPerMatch> bids;
    std::array<int, seatsPerMatch> won{};
    std::vector<PlayedCard> trick;
    std::vector<TakenTrick> taken;
    std::array<float, seatsPerMatch> scores{};
    std::array<float, seatsPerMatch> runningTotals{};
};

} // namespace Callbreak
