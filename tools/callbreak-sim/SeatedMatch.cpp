/*
 * Plays matches by asking the state machine what it waits for, giving it a strategy's answer, and
 * passing the resulting events to the log and the round scores. The loop ends when the match is
 * over or a step is refused. The tally then turns finished results into win shares and mean round
 * scores per seat.
 */
#include "SeatedMatch.h"

#include "rules/SeatStrategy.h"
#include "rules/SmartStrategy.h"

#include <algorithm>
#include <vector>

namespace Callbreak {

// With smartSeats at 2 the names begin "Smart 1", "Smart 2", "Bot 3": the numbers count seats from
// 1, not players of a kind.
std::array<std::string, seatsPerMatch> SeatedMatches::seatNamesFor(int smartSeats)
{
    std::array<std::string, seatsPerMatch> names;
    for (int seat = 0; seat < seatsPerMatch; ++seat)
        names[static_cast<std::size_t>(seat)] = (seat < smartSeats ? "Smart " : "Bot ") + std::to_string(seat + 1);
    return names;
}

void SeatTally::add(const SeatedMatchResult& result)
{
    ++count;
    // The best total is copied from the same array, so exact float comparison is enough to find
    // its holders.
    const float best = *std::max_element(result.totals.begin(), result.totals.end());
    const auto winners = std::count(result.totals.begin(), result.totals.end(), best);
    for (std::size_t seat = 0; seat < wins.size(); ++seat) {
        // Two seats tied at the top get 0.5 each, so one match adds 1 in total across the seats.
        if (result.totals[seat] == best)
            wins[seat] += 1.0 / static_cast<double>(winners);
        for (const auto& round : result.roundScores)
            roundScoreSums[seat] += round[seat];
    }
}

double SeatTally::winShare(int seat) const
{
    return count == 0 ? 0.0 : wins[static_cast<std::size_t>(seat)] / static_cast<double>(count);
}

double SeatTally::meanRoundScore(int seat) const
{
    // Divides by the full number of rounds for each match added, so only finished matches belong
    // in the tally: unplayed rounds would count as zeros.
    return count == 0 ? 0.0 : roundScoreSums[static_cast<std::size_t>(seat)] / static_cast<double>(count * roundsPerMatch);
}

SeatedMatchResult SeatedMatches::play(MatchLog* log)
{
    // One strategy object serves all seats of its kind and lives for this match only. What carries
    // over to the next match is the position in deckSeeds.
    SmartStrategy smartPlayer;
    SoloBotStrategy soloBot;
    std::array<SeatStrategy*, seatsPerMatch> seats{};
    std::vector<LoggedSeat> logged;
    for (int seat = 0; seat < seatsPerMatch; ++seat) {
        seats[static_cast<std::size_t>(seat)] = isSmart(seat) ? static_cast<SeatStrategy*>(&smartPlayer) : &soloBot;
        logged.push_back({seat + 1, seatNames[static_cast<std::size_t>(seat)], true, isSmart(seat) ? "smart" : "bot"});
    }
    if (log != nullptr)
        log->match(logged, LoggedMatch::Mixed);

    SeatedMatchResult result;
    Match match;
    while (match.phase() != MatchPhase::MatchOver) {
        MatchStep step;
        if (match.phase() == MatchPhase::Dealing) {
            // A new deck for each round, shuffled from the next seed, so the same starting seeds
            // give the same sequence of shuffles.
            Deck deck;
            deck.shuffle(deckSeeds.next());
            step = match.deal(deck);
        } else if (auto bidder = match.bidder()) {
            step = match.bid(*bidder, seats[static_cast<std::size_t>(*bidder)]->chooseBid(match.view(*bidder)));
        } else if (auto turn = match.turn()) {
            step = match.play(*turn, seats[static_cast<std::size_t>(*turn)]->chooseCard(match.view(*turn)));
        } else {
            // No bid or card is awaited here, so either a completed trick has to be cleared or the
            // round has to be scored.
            step = match.phase() == MatchPhase::TrickOver ? match.nextTrick() : match.scoreRound();
        }
        // The strategies answer only bids in range and legal cards; a
        // refusal here is a fault in them, and the match cannot go on.
        if (!step.accepted())
            break;
        for (const MatchEvent& event : step.events) {
            if (log != nullptr)
                log->record(event, true);
            // Rounds are numbered from 1 and the array from 0, so round 1 is stored at index 0.
            if (const auto* scored = std::get_if<RoundScored>(&event))
                result.roundScores[static_cast<std::size_t>(scored->round - 1)] = scored->scores;
        }
    }
    // Leaving the loop on a refused step keeps the phase short of MatchOver, which makes this
    // false.
    result.finished = match.phase() == MatchPhase::MatchOver;
    result.totals = match.totals();
    return result;
}

} // namespace Callbreak
