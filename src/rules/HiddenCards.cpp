#include "rules/HiddenCards.h"

#include <algorithm>
#include <cmath>

namespace Callbreak {

namespace {
// Alternate fits to the row and column totals; a handful of passes settles
// a 4 x 4 table to well within what the play decisions can tell apart.
constexpr int fittingPasses = 12;
} // namespace

HiddenCards::HiddenCards(const SeatKnowledge& seat)
    : outstanding(CardSet::wholeDeck() - seat.hand() - seat.played())
{
    std::array<double, 4> suitTotals{};
    for (int suit = 1; suit <= 4; ++suit)
        suitTotals[suitSlot(suit)] = outstanding.inSuit(suit).size();
    std::array<double, seatsPerMatch> handSizes{};
    const double cardsOut = outstanding.size();
    for (int other = 0; other < seatsPerMatch; ++other)
        if (other != seat.seat())
            handSizes[static_cast<std::size_t>(other)] = seat.cardsHeld(other);

    // Start from an even spread over the suits each seat may still hold,
    // then fit it to the hand sizes and the suit totals in turn.
    for (int other = 0; other < seatsPerMatch; ++other) {
        const auto row = static_cast<std::size_t>(other);
        for (int suit = 1; suit <= 4; ++suit) {
            const bool possible = other != seat.seat() && !seat.shownVoid(other, suit) && cardsOut > 0;
            share[row][suitSlot(suit)] = possible ? handSizes[row] * suitTotals[suitSlot(suit)] / cardsOut : 0.0;
        }
    }
    for (int pass = 0; pass < fittingPasses; ++pass) {
        for (std::size_t suit = 0; suit < 4; ++suit) {
            double sum = 0;
            for (const auto& row : share)
                sum += row[suit];
            if (sum > 0)
                for (auto& row : share)
                    row[suit] *= suitTotals[suit] / sum;
        }
        for (std::size_t row = 0; row < share.size(); ++row) {
            double sum = 0;
            for (double count : share[row])
                sum += count;
            if (sum > 0)
                for (double& count : share[row])
                    count *= handSizes[row] / sum;
        }
    }
}

double HiddenCards::holdsCard(int seat, int suit) const
{
    const int inSuit = outstanding.inSuit(suit).size();
    if (inSuit == 0)
        return 0.0;
    return std::clamp(expected(seat, suit) / inSuit, 0.0, 1.0);
}

double HiddenCards::holdsAny(int seat, CardSet cards) const
{
    const int count = cards.size();
    if (count == 0)
        return 0.0;
    const double eachMissing = 1.0 - holdsCard(seat, suitOf(cards.lowest()));
    return 1.0 - std::pow(eachMissing, count);
}

} // namespace Callbreak
