/*
 * Spells a card out as text and decides whether a later card takes the trick from the one winning
 * it.
 */
#include "rules/Card.h"

namespace Callbreak {

std::string Card::getSuitAsString() const
{
    switch (suit) {
    case HEARTS: return "Hearts";
    case DIAMONDS: return "Diamonds";
    case SPADES: return "Spades";
    default: return "Clubs";
    }
}

std::string Card::getValueAsString() const
{
    switch (value) {
    case JACK: return "Jack";
    case QUEEN: return "Queen";
    case KING: return "King";
    default: return value >= 2 && value <= 10 ? std::to_string(value) : "Ace";
    }
}

std::string Card::toString() const
{
    return getValueAsString() + " of " + getSuitAsString();
}

int Card::CompareTo(const std::optional<Card>& c) const
{
    if (!c)
        return -1;
    if (suit == c->suit) {
        if (value < c->value)
            return -1;
        return value == c->value ? 0 : 1;
    }
    // The suits differ here, so rank no longer counts: against the ace of hearts, the two of
    // spades gives -1 and the king of clubs gives 1.
    return c->suit == SPADES && suit != SPADES ? -1 : 1;
}

} // namespace Callbreak
