/*
 * Builds the pack in index order, mixes it and deals by moving a cursor, so dealt cards stay in
 * the vector.
 */
#include "rules/Deck.h"

#include "base/Random.h"

#include <utility>

namespace Callbreak {

Deck::Deck()
{
    deck.reserve(52);
    for (int id = 0; id < 52; ++id)
        deck.emplace_back(id);
}

void Deck::shuffle()
{
    shuffle(base::Random::clockSeed());
}

void Deck::shuffle(std::uint64_t seed)
{
    base::Random generator(seed);
    const int count = static_cast<int>(deck.size());
    for (int i = 0; i + 1 < count; ++i) {
        int j = generator.Range(i, count);
        std::swap(deck[static_cast<std::size_t>(i)], deck[static_cast<std::size_t>(j)]);
    }
    // Puts the whole pack back in play, even after a partial deal.
    cardsUsed = 0;
}

Card Deck::dealCard()
{
    // When at() throws, cardsUsed has not moved yet.
    Card card = deck.at(static_cast<std::size_t>(cardsUsed));
    ++cardsUsed;
    return card;
}

} // namespace Callbreak
