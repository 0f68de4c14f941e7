// How many tricks a dealt hand is worth, as a strong player counts them
// before bidding: the top spades and how well they are guarded, the length
// in spades, the aces, kings and queens of the other suits by what stands
// beside them, and the short suits that let spades trump. Each feature is
// worth a measured share of a trick; the sum is the hand's expected tricks,
// and the spread around it is measured too.
#pragma once

#include "rules/CardSet.h"

#include <array>

namespace Callbreak {

struct TrickEstimate {
    double expected; // tricks
    double spread;   // the standard deviation around it
};

// The tricks `hand` (13 cards) is expected to take.
TrickEstimate estimateTricks(CardSet hand);

// The chance of taking exactly t tricks, t = 0-13.
std::array<double, 14> trickCountOdds(const TrickEstimate& estimate);

} // namespace Callbreak
