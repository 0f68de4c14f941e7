// The rules of card play that every party applies alike (the local host,
// the game server, the computer players): which cards may be played, who
// takes a trick, what a round scores, and the automatic choice that the
// solo computer players make. Cards are card indexes 0-51 (rules/Card.h).
#pragma once

#include "rules/Refusal.h"

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace Callbreak {

constexpr int suitOf(int card) { return card / 13 + 1; }
constexpr int valueOf(int card) { return card % 13 + 2; }

// Whether `card` may be played from `hand` into a trick whose first card has
// the suit `ledSuit` (none: the seat leads, and any held card goes). The
// seat must follow the suit led when it can, else play a spade when it can,
// else may play anything; beating the cards already down is never required.
// Nothing when the card may be played; else CardNotHeld, MustFollowSuit or
// MustPlaySpade.
std::optional<Refusal> checkPlay(std::span<const int> hand, std::optional<int> ledSuit, int card);

// The cards of `hand` that checkPlay allows, in the hand's order.
std::vector<int> legalCards(std::span<const int> hand, std::optional<int> ledSuit);

// Whether `card`, played after `winning` (the card taking the trick so far),
// takes the trick over: a higher card of the same suit, or a spade over a
// card that is not a spade (Card::CompareTo).
bool takesOver(int card, int winning);

// The position in `cards` (a trick in play order, the led card first, at
// least one card) of the card that takes it: the highest spade, else the
// highest card of the suit led. Each card is compared with the winner so
// far by takesOver.
std::size_t trickWinner(std::span<const int> cards);

// A round's score in 32-bit floats: float(tricks - bid) * 0.1f + float(bid)
// when the bid is made, -bid when it is not.
float roundScore(int bid, int tricks);

// The solo computer players' choice, also played for a human whose time ran
// out: the last card dealt (of `hand`, in the order dealt) of the suit led,
// else the last spade, else the last card held; leading, the last card
// held. Always legal. `hand` must not be empty.
int automaticCard(std::span<const int> hand, std::optional<int> ledSuit);

} // namespace Callbreak
