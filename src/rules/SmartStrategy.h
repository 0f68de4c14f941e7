// The computer player that plays to win: it bids what its hand is worth
// and plays to make that bid and to break the others'. It decides from the
// seat's view alone (SeatView: its own cards, the bids, the cards played),
// so it never looks at another hand or the deck, and it draws no random
// numbers: shown the same view, it decides the same. docs/rules.md says
// how it thinks.
#pragma once

#include "rules/SeatStrategy.h"

namespace Callbreak {

class SmartStrategy final : public SeatStrategy {
public:
    // The bids it makes: at least one trick, as the table's bid chooser
    // offers.
    static constexpr int lowestBid = 1;

    // A bid from lowestBid to highestBid.
    int chooseBid(const SeatView& seen) override;
    // One of `seen.legal`; -1 when that is empty.
    int chooseCard(const SeatView& seen) override;
};

} // namespace Callbreak
