/*
 * Runs a match as a state machine in which the phase and toAct together decide who may do what.
 * Each action makes its checks first and returns a refusal before changing anything; an accepted
 * one updates the state and returns the resulting events in order. A round goes through deal, one
 * bid per seat and the plays, with nextTrick needed between tricks and scoreRound after the last
 * one. scoreRound then opens the next deal or ends the match.
 */
#include "rules/Match.h"

#include <algorithm>

namespace Callbreak {

namespace {

MatchStep refused(Refusal refusal)
{
    return MatchStep{refusal, {}};
}

MatchStep happened(std::vector<MatchEvent> events)
{
    return MatchStep{std::nullopt, std::move(events)};
}

// With exactly 52 cards, indexes in range and no repeats, every card must be present once. Only
// the index is checked, as it is all that deal copies from a card.
bool isWholeDeck(const Deck& deck)
{
    if (deck.deck.size() != 52)
        return false;
    std::array<bool, 52> seen{};
    for (const Card& card : deck.deck) {
        if (card.index < 0 || card.index > 51 || seen[static_cast<std::size_t>(card.index)])
            return false;
        seen[static_cast<std::size_t>(card.index)] = true;
    }
    return true;
}

} // namespace

std::optional<int> Match::bidder() const
{
    return currentPhase == MatchPhase::Bidding ? std::optional<int>(toAct) : std::nullopt;
}

std::optional<int> Match::turn() const
{
    return currentPhase == MatchPhase::Playing ? std::optional<int>(toAct) : std::nullopt;
}

// Empty between tricks, which is what lets the leader play any held card.
std::optional<int> Match::ledSuit() const
{
    return trick.empty() ? std::nullopt : std::optional<int>(suitOf(trick.front().card));
}

int Match::nextSeat() const
{
    return (toAct + 1) % seatsPerMatch;
}

MatchStep Match::deal(const Deck& deck)
{
    if (currentPhase != MatchPhase::Dealing)
        return refused(Refusal::OutOfOrder);
    if (!isWholeDeck(deck))
        return refused(Refusal::NotADeck);
    ++roundNumber;
    for (auto& held : hands)
        held.clear();
    // Cards go round the table one at a time: seat 0 gets positions 0, 4, 8 and so on, and
    // position 51 goes to seat 3.
    for (std::size_t position = 0; position < deck.deck.size(); ++position)
        hands[position % seatsPerMatch].push_back(deck.deck[position].index);
    // A separate copy, because play removes cards from hands while view still reports the full
    // deal.
    dealt = hands;
    // The bids must become empty, not zero: bid closes the bidding once every seat has a value.
    bids = {};
    won = {};
    trick.clear();
    taken.clear();
    currentPhase = MatchPhase::Bidding;
    toAct = firstPlayer();
    return happened({RoundDealt{roundNumber, hands}, BidDue{toAct}});
}

MatchStep Match::bid(int seat, int tricks)
{
    if (!validSeat(seat))
        return refused(Refusal::NoSuchSeat);
    if (currentPhase != MatchPhase::Bidding)
        return refused(Refusal::NotBidding);
    if (seat != toAct)
        return refused(Refusal::NotYourTurn);
    if (tricks < 0 || tricks > highestBid)
        return refused(Refusal::BidOutOfRange);
    bids[static_cast<std::size_t>(seat)] = tricks;
    std::vector<MatchEvent> events{BidPlaced{seat, tricks}};
    toAct = nextSeat();
    // Tests for presence rather than amount, so a bid of 0 counts as placed. The last bid replaces
    // the seat just set in toAct with the first player.
    if (std::all_of(bids.begin(), bids.end(), [](const std::optional<int>& placed) { return placed.has_value(); })) {
        currentPhase = MatchPhase::Playing;
        toAct = firstPlayer();
        events.emplace_back(PlayDue{toAct});
    } else {
        events.emplace_back(BidDue{toAct});
    }
    return happened(std::move(events));
}

MatchStep Match::play(int seat, int card)
{
    if (!validSeat(seat))
        return refused(Refusal::NoSuchSeat);
    if (currentPhase != MatchPhase::Playing)
        return refused(Refusal::NotPlaying);
    if (seat != toAct)
        return refused(Refusal::NotYourTurn);
    std::vector<int>& held = hands[static_cast<std::size_t>(seat)];
    // Has to run before the card joins the trick; otherwise a leader's own card would be taken as
    // the suit led.
    if (auto refusal = checkPlay(held, ledSuit(), card))
        return refused(*refusal);

    // The search cannot fail, since checkPlay has just found the card in this hand.
    held.erase(std::find(held.begin(), held.end(), card));
    trick.push_back({seat, card});
    std::vector<MatchEvent> events{CardPlayed{seat, card}};
    if (trick.size() < seatsPerMatch) {
        toAct = nextSeat();
        events.emplace_back(PlayDue{toAct});
        return happened(std::move(events));
    }

    std::array<int, seatsPerMatch> cards{};
    TakenTrick done{};
    for (std::size_t k = 0; k < trick.size(); ++k) {
        cards[k] = trick[k].card;
        done.cards[k] = trick[k];
    }
    // trickWinner returns a position in play order, not a seat. If seat 2 led and position 1 wins,
    // the trick goes to seat 3.
    done.winner = trick[trickWinner(cards)].seat;
    const int tricks = ++won[static_cast<std::size_t>(done.winner)];
    taken.push_back(done);
    trick.clear();
    // The winner leads next, but turn() stays empty until nextTrick returns the phase to Playing.
    toAct = done.winner;
    // The finished trick is already in taken, so the last one of the round leads to RoundOver and
    // no further trick can start.
    currentPhase = taken.size() < cardsPerHand ? MatchPhase::TrickOver : MatchPhase::RoundOver;
    events.emplace_back(TrickTaken{static_cast<int>(taken.size()), done.winner, tricks});
    return happened(std::move(events));
}

MatchStep Match::nextTrick()
{
    if (currentPhase != MatchPhase::TrickOver)
        return refused(Refusal::OutOfOrder);
    currentPhase = MatchPhase::Playing;
    return happened({PlayDue{toAct}});
}

MatchStep Match::scoreRound()
{
    if (currentPhase != MatchPhase::RoundOver)
        return refused(Refusal::OutOfOrder);
    for (std::size_t seat = 0; seat < seatsPerMatch; ++seat) {
        scores[seat] = roundScore(bids[seat].value_or(0), won[seat]);
        runningTotals[seat] += scores[seat];
    }
    std::vector<MatchEvent> events{RoundScored{roundNumber, scores, runningTotals}};
    // Either branch leaves RoundOver, so a repeated call is refused and cannot add the same scores
    // to the totals twice.
    if (roundNumber < roundsPerMatch) {
        currentPhase = MatchPhase::Dealing;
    } else {
        currentPhase = MatchPhase::MatchOver;
        events.emplace_back(MatchEnded{runningTotals});
    }
    return happened(std::move(events));
}

std::vector<int> Match::legalCards(int seat) const
{
    if (currentPhase != MatchPhase::Playing || seat != toAct)
        return {};
    return Callbreak::legalCards(hands[static_cast<std::size_t>(seat)], ledSuit());
}

SeatView Match::view(int seat) const
{
    const auto at = static_cast<std::size_t>(seat);
    SeatView seen;
    seen.seat = seat;
    seen.phase = currentPhase;
    seen.round = roundNumber;
    seen.firstPlayer = firstPlayer();
    // at() throws for a seat out of range, a negative one included, because the cast makes it
    // huge.
    seen.hand = hands.at(at);
    seen.dealt = dealt.at(at);
    seen.bids = bids;
    seen.tricksWon = won;
    seen.trick = trick;
    seen.tricks = taken;
    seen.totals = runningTotals;
    // An empty optional never equals a seat number, so this is false outside the bidding; toPlay
    // works the same way.
    seen.toBid = bidder() == seat;
    seen.toPlay = turn() == seat;
    seen.legal = legalCards(seat);
    return seen;
}

} // namespace Callbreak
