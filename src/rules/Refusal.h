// Why the rules refuse a step of a match. A refused step changes nothing.
#pragma once

#include <string_view>

namespace Callbreak {

enum class Refusal {
    NoSuchSeat,     // a seat outside 0-3
    NotBidding,     // a bid while bidding is not open
    NotPlaying,     // a card while none is due: bidding, a taken trick, a played round, the match over
    NotYourTurn,    // another seat's bid or card is due
    BidOutOfRange,  // a bid below 0 or above 13
    CardNotHeld,    // the seat does not hold the card
    MustFollowSuit, // the seat holds the suit led and plays another
    MustPlaySpade,  // the seat cannot follow, holds a spade and plays neither
    NotADeck,       // a deal that is not the 52 cards once each
    OutOfOrder,     // a deal, next trick or scoring asked for in the wrong phase
};

// A stable name for each refusal ("notYourTurn", "mustFollowSuit", ...): the
// game server sends it to a client whose move it refuses, and logs print it.
std::string_view refusalName(Refusal refusal);

} // namespace Callbreak
