// Plays whole matches on the rules' match state machine with a computer
// player in every seat: the smart computer player in the first seats, the
// solo computer player in the rest. No host, table or clock is involved.
#pragma once

#include "rules/DeckSeeds.h"
#include "rules/Match.h"
#include "rules/MatchLog.h"

#include <array>
#include <string>

namespace Callbreak {

struct SeatedMatchResult {
    bool finished = false; // false when a strategy's choice was refused
    std::array<float, seatsPerMatch> totals{};
    // Every round's score, by round then seat.
    std::array<std::array<float, seatsPerMatch>, roundsPerMatch> roundScores{};
};

// Each seat's share of the matches won and its mean round score, over the
// matches added. A match won jointly is split among its winners.
class SeatTally {
public:
    void add(const SeatedMatchResult& result);
    long long matches() const { return count; }
    double winShare(int seat) const;
    double meanRoundScore(int seat) const;

private:
    long long count = 0;
    std::array<double, seatsPerMatch> wins{};
    std::array<double, seatsPerMatch> roundScoreSums{};
};

class SeatedMatches {
public:
    // Seats 0 to smartSeats - 1 are smart (0-4); each round's deck is
    // shuffled from the next of `seeds`.
    SeatedMatches(int smartSeats, DeckSeeds seeds) : smart(smartSeats), deckSeeds(seeds) {}

    // The names, by seat, that the results and the log show.
    const std::array<std::string, seatsPerMatch>& names() const { return seatNames; }
    bool isSmart(int seat) const { return seat < smart; }

    // Plays one match; writes its log (a mixed match) when `log` is not null.
    SeatedMatchResult play(MatchLog* log);

private:
    int smart;
    DeckSeeds deckSeeds;
    std::array<std::string, seatsPerMatch> seatNames = seatNamesFor(smart);

    static std::array<std::string, seatsPerMatch> seatNamesFor(int smartSeats);
};

} // namespace Callbreak
