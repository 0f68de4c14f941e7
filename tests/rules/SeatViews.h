// Builds the view of one seat at a moment of a round from a short script:
// its dealt cards, the bids, the seat that led the first trick and every
// card played since, by seat. The tricks are taken by the card rules, as a
// match would take them.
#pragma once

#include "rules/CardRules.h"
#include "rules/Match.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace Callbreak::testing {

inline SeatView viewAt(int seat, const std::vector<int>& dealt, const std::array<int, 4>& bids, int firstLeader, const std::vector<PlayedCard>& plays)
{
    SeatView seen;
    seen.seat = seat;
    seen.phase = MatchPhase::Playing;
    seen.round = 1;
    seen.firstPlayer = firstLeader;
    seen.dealt = dealt;
    seen.hand = dealt;
    for (std::size_t k = 0; k < bids.size(); ++k)
        seen.bids[k] = bids[k];
    for (const PlayedCard& play : plays) {
        if (play.seat == seat)
            seen.hand.erase(std::find(seen.hand.begin(), seen.hand.end(), play.card));
        seen.trick.push_back(play);
        if (seen.trick.size() < 4)
            continue;
        std::vector<int> cards;
        for (const PlayedCard& down : seen.trick)
            cards.push_back(down.card);
        TakenTrick taken{{seen.trick[0], seen.trick[1], seen.trick[2], seen.trick[3]}, seen.trick[trickWinner(cards)].seat};
        ++seen.tricksWon[static_cast<std::size_t>(taken.winner)];
        seen.tricks.push_back(taken);
        seen.trick.clear();
    }
    const int next = seen.trick.empty() ? (seen.tricks.empty() ? firstLeader : seen.tricks.back().winner)
                                        : (seen.trick.back().seat + 1) % 4;
    seen.toPlay = next == seat;
    if (seen.toPlay) {
        const std::optional<int> led = seen.trick.empty() ? std::nullopt : std::optional<int>(suitOf(seen.trick.front().card));
        seen.legal = legalCards(seen.hand, led);
    }
    return seen;
}

} // namespace Callbreak::testing
