#include "rules/SmartStrategy.h"

#include "rules/Card.h"
#include "rules/HandStrength.h"
#include "rules/HiddenCards.h"
#include "rules/CardRules.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace Callbreak {

namespace {

constexpr int spades = Card::SPADES;

// What one more trick is worth to a player who has made its bid: a tenth.
constexpr double overtrickWorth = 0.1;
// How much another player's gain counts against this seat's own.
constexpr double rivalWeight = 0.5;
// A high card of a side suit kept for later meets more players out of the
// suit by then.
constexpr double sideCardLaterKeeps = 0.85;

// A card kept for later: the chance it takes a trick, by how many unseen
// cards of its suit rank above it, when the hand has enough lower cards of
// the suit to play under them first.
constexpr std::array<double, 5> guardedSpade{1.0, 0.80, 0.60, 0.42, 0.30};
constexpr std::array<double, 5> guardedSideCard{1.0, 0.55, 0.25, 0.10, 0.04};
// ... and the share kept for every lower card it lacks.
constexpr double missingGuardKeeps = 0.35;
// A spade too low to stand still wins when it trumps a suit the hand is out of.
constexpr double lowSpade = 0.15;
constexpr double lowSpadePerShortSuit = 0.15;

// The bid aims this many tricks above the hand's expectation, which was
// measured with the bids it made before: a seat short of its bid fights for
// tricks it would otherwise let go, so a higher bid is partly self-made.
constexpr double bidAmbition = 0.2;
// Behind the leader, it bids this many tricks higher for each point of the
// gap per round left (this one included), and as much lower when ahead: a
// player who must catch up gains more by a bold bid than it loses, one in
// the lead the other way round. The gap per round counts no further than
// a point ahead or two behind. Of the figures tried in simulation, these
// won the most matches against the solo computer players and against the
// same player bidding its plain expectation.
constexpr double bidPerGapPoint = 0.2;
constexpr double gapAheadCounted = 1.0;
constexpr double gapBehindCounted = 2.0;

class Reading {
public:
    explicit Reading(const SeatKnowledge& knowledge)
        : seat(knowledge), hidden(knowledge), me(knowledge.seat()), tricksLeft(knowledge.tricksLeft())
    {
        double rivals = 0;
        for (int other = 0; other < seatsPerMatch; ++other)
            if (other != me)
                rivals += worth(other);
        laterWorth = worth(me) + rivalWeight * rivals / (seatsPerMatch - 1);
    }

    // What taking one more trick is worth to player `id` this round.
    double worth(int id) const
    {
        const int need = seat.bid(id) - seat.tricksWon(id);
        if (need <= 0)
            return overtrickWorth;
        if (need > tricksLeft)
            return 0.0; // the bid is lost whatever happens
        return 1.0;
    }

    // What it is worth to this seat that `winner` takes the trick in progress.
    double utility(int winner) const { return winner == me ? worth(me) : -rivalWeight * worth(winner); }

    // The chance that `winning`, the card taking the trick so far in a
    // trick led in `led`, still takes it once `later` have played, and what
    // the trick is worth to this seat when one of them takes it instead
    // (each weighed by its chance to). A later player takes over with a
    // higher card of the suit led, or by trumping when out of that suit.
    struct Outcome {
        double keeps = 1.0;
        double otherwise = 0.0;
    };
    Outcome outcome(int winning, int led, const std::vector<int>& later) const
    {
        const CardSet higher = hidden.unseen().above(winning);
        const bool trumped = suitOf(winning) != led; // a spade on another suit
        // Each higher card of the suit led is with exactly one of the others:
        // the chance that one of `later` holds any of them, shared out by
        // how likely each is to hold a card of the suit.
        std::array<double, seatsPerMatch> follows{};
        double followed = 0;
        if (!trumped && !higher.empty()) {
            double shareLater = 0;
            for (int id : later)
                shareLater += hidden.holdsCard(id, led);
            shareLater = std::min(1.0, shareLater);
            followed = 1.0 - std::pow(1.0 - shareLater, higher.size());
            for (int id : later)
                follows[static_cast<std::size_t>(id)] = shareLater > 0 ? followed * hidden.holdsCard(id, led) / shareLater : 0.0;
        }
        Outcome result;
        result.keeps = 1.0 - followed;
        double weights = 0;
        for (int id : later) {
            double trumps = 0;
            if (led != spades) {
                const double out = hidden.voidIn(id, led);
                trumps = trumped ? out * hidden.holdsAny(id, higher) : out * (1.0 - hidden.voidIn(id, spades));
            }
            result.keeps *= 1.0 - trumps;
            const double over = follows[static_cast<std::size_t>(id)];
            // What the trick is worth to this seat if player `id` takes it
            // over, by the odds that it does.
            result.otherwise += (over + trumps) * utility(id);
            weights += over + trumps;
        }
        result.otherwise = weights > 0 ? result.otherwise / weights : 0.0;
        return result;
    }

    // How many tricks `hand` may still take later, each card judged by the
    // unseen cards above it and the lower cards beside it.
    double laterTricks(CardSet hand) const
    {
        int shortSuits = 0;
        for (int suit = Card::HEARTS; suit < spades; ++suit)
            shortSuits += hand.inSuit(suit).size() <= 1 ? 1 : 0;
        double tricks = 0;
        for (int card : hand)
            tricks += laterChance(card, hand, shortSuits);
        return tricks;
    }

    // What a trick later in the round is worth to this seat: its own gain
    // and another's loss.
    double laterTrickWorth() const { return laterWorth; }

    const SeatKnowledge& seat;
    HiddenCards hidden;
    int me;
    int tricksLeft; // the trick in progress included

private:
    double laterChance(int card, CardSet hand, int shortSuits) const
    {
        const int suit = suitOf(card);
        const int higher = hidden.unseen().above(card).size();
        const int guards = hand.below(card).size();
        const std::size_t row = static_cast<std::size_t>(std::min(higher, 4));
        double chance = suit == spades ? guardedSpade[row] : guardedSideCard[row];
        for (int missing = higher - guards; missing > 0; --missing)
            chance *= missingGuardKeeps;
        if (suit == spades)
            return std::max(chance, std::min(0.8, lowSpade + lowSpadePerShortSuit * shortSuits));
        return chance * survivesTrumps(suit) * sideCardLaterKeeps;
    }

    // The chance that nobody trumps a card of `suit` when it is played.
    double survivesTrumps(int suit) const
    {
        double survives = 1.0;
        for (int other = 0; other < seatsPerMatch; ++other)
            if (other != me)
                survives *= 1.0 - hidden.voidIn(other, suit) * (1.0 - hidden.voidIn(other, spades));
        return survives;
    }

    double laterWorth = 0;
};

// How far this seat trails the best of the others' totals (below 0 when it
// leads), shared over the rounds still to play, this one included.
double gapPerRoundLeft(const SeatView& seen)
{
    float best = std::numeric_limits<float>::lowest();
    for (int other = 0; other < seatsPerMatch; ++other)
        if (other != seen.seat)
            best = std::max(best, seen.totals[static_cast<std::size_t>(other)]);
    const int roundsLeft = std::max(1, roundsPerMatch - std::max(seen.round, 1) + 1);
    return static_cast<double>(best - seen.totals[static_cast<std::size_t>(seen.seat)]) / roundsLeft;
}

// What playing `card` now is worth to the seat: the trick's outcome, and
// the tricks the hand left may take later.
double valueOfPlay(const Reading& reading, int card)
{
    const SeatKnowledge& seat = reading.seat;
    const std::vector<PlayedCard>& trick = seat.view().trick;
    const std::vector<int> later = seat.seatsAfter();
    const int led = trick.empty() ? suitOf(card) : suitOf(trick.front().card);

    int winning = card;
    int winner = reading.me;
    if (!trick.empty()) {
        std::vector<int> cards;
        for (const PlayedCard& play : trick)
            cards.push_back(play.card);
        const std::size_t best = trickWinner(cards);
        if (!takesOver(card, cards[best])) {
            winning = cards[best];
            winner = trick[best].seat;
        }
    }
    const Reading::Outcome result = reading.outcome(winning, led, later);
    const double now = result.keeps * reading.utility(winner) + (1.0 - result.keeps) * result.otherwise;
    CardSet rest = seat.hand();
    rest.remove(card);
    return now + reading.laterTrickWorth() * reading.laterTricks(rest);
}

} // namespace

int SmartStrategy::chooseBid(const SeatView& seen)
{
    TrickEstimate aim = estimateTricks(CardSet::of(seen.hand));
    aim.expected += bidAmbition + bidPerGapPoint * std::clamp(gapPerRoundLeft(seen), -gapAheadCounted, gapBehindCounted);
    const auto odds = trickCountOdds(aim);
    int best = lowestBid;
    double bestValue = 0;
    for (int bid = lowestBid; bid <= highestBid; ++bid) {
        double value = 0;
        for (int tricks = 0; tricks <= cardsPerHand; ++tricks)
            value += odds[static_cast<std::size_t>(tricks)] * roundScore(bid, tricks);
        if (bid == lowestBid || value > bestValue) {
            bestValue = value;
            best = bid;
        }
    }
    return best;
}

int SmartStrategy::chooseCard(const SeatView& seen)
{
    if (seen.legal.size() <= 1)
        return seen.legal.empty() ? -1 : seen.legal.front();
    const SeatKnowledge knowledge(seen);
    const Reading reading(knowledge);
    int best = -1;
    double bestValue = 0;
    // Of two equal plays, the lower card goes.
    for (int card : seen.legal) {
        const double value = valueOfPlay(reading, card);
        if (best < 0 || value > bestValue + 1e-9 || (value > bestValue - 1e-9 && valueOf(card) < valueOf(best))) {
            best = card;
            bestValue = value;
        }
    }
    return best;
}

} // namespace Callbreak
