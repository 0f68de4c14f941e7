// How a computer player decides, from what its seat may know (SeatView)
// and nothing else. The game server fills empty and abandoned seats with
// one; a simulator pits them against each other.
#pragma once

#include "rules/Match.h"

namespace Callbreak {

class SeatStrategy {
public:
    virtual ~SeatStrategy() = default;
    // Called when `seen.toBid`; answers a bid from 0 to 13.
    virtual int chooseBid(const SeatView& seen) = 0;
    // Called when `seen.toPlay`; answers one of `seen.legal`.
    virtual int chooseCard(const SeatView& seen) = 0;
};

// The computer player of solo play: bids 2 whatever it holds, and plays the
// automatic card (automaticCard: the last card dealt of the suit led, else
// the last spade, else the last card held).
class SoloBotStrategy final : public SeatStrategy {
public:
    static constexpr int bid = 2;

    int chooseBid(const SeatView&) override { return bid; }
    int chooseCard(const SeatView& seen) override;
};

} // namespace Callbreak
