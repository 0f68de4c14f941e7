/*
 * Replays the completed tricks, then the one in progress, through learn, which fills the played
 * cards, play counts and void bits that the accessors read.
 */
#include "rules/SeatKnowledge.h"

#include "rules/Card.h"

namespace Callbreak {

SeatKnowledge::SeatKnowledge(const SeatView& view) : seen(view), held(CardSet::of(view.hand))
{
    for (const TakenTrick& taken : seen.tricks)
        learn(taken.cards.data(), taken.cards.size());
    learn(seen.trick.data(), seen.trick.size());
}

void SeatKnowledge::learn(const PlayedCard* trick, std::size_t cards)
{
    for (std::size_t k = 0; k < cards; ++k) {
        const auto [seat, card] = trick[k];
        playedCards.add(card);
        ++plays[slot(seat)];
        const int led = suitOf(trick[0].card);
        if (suitOf(card) == led)
            continue;
        // With hearts led, a spade marks the seat out of hearts only; another suit marks it out of
        // spades too.
        voids[slot(seat)] |= 1U << led;
        if (suitOf(card) != Card::SPADES)
            voids[slot(seat)] |= 1U << Card::SPADES;
    }
}

std::vector<int> SeatKnowledge::seatsAfter() const
{
    std::vector<int> later;
    // With one card down, 4 - 1 - 1 leaves two seats.
    const int remaining = seatsPerMatch - 1 - static_cast<int>(seen.trick.size());
    for (int step = 1; step <= remaining; ++step)
        later.push_back(following(seen.seat, step));
    return later;
}

} // namespace Callbreak
