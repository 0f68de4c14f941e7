// Running the match: deals, bids and cards through the rules' state
// machine, the deadlines and computer players' turns, the messages every
// step sends, "rejoin", and the match log.
#include "server/callbreak/CallbreakExtension.h"

#include "base/Log.h"
#include "server/callbreak/ComputerPlayer.h"
#include "server/callbreak/SecureDeal.h"

#include <algorithm>

namespace callbreakroom {

using namespace Callbreak;

namespace {

// Joins several lambdas into one visitor, so that std::visit picks the handler by the event's
// type; an event type without a handler does not compile.
template <class... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};
template <class... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

// Seats in message keys count from 0, as in "p0", while the ids inside the messages count from 1.
std::string key(std::string_view prefix, int seat)
{
    return std::string(prefix) + std::to_string(seat);
}

} // namespace

// A seat that has not bid yet is reported with a bet of 0.
ParamObject CallbreakExtension::playerObject(int seat) const
{
    const Seat& each = seats[static_cast<std::size_t>(seat)];
    ParamObject player;
    player.PutInt("id", seat + 1);
    player.PutUtfString("name", each.name);
    player.PutBool("bot", each.kind == Seat::Kind::Computer);
    player.PutInt("bet", match.bidOf(seat).value_or(0));
    player.PutInt("currentHandsCount", match.tricksWon(seat));
    player.PutFloat("score", match.totals()[static_cast<std::size_t>(seat)]);
    player.PutInt("avatarID", each.avatarId);
    player.PutUtfString("url", each.url);
    return player;
}

void CallbreakExtension::startMatch()
{
    stage = Stage::Playing;
    // Out of the room list, and hidden from any quick-match search: only
    // its own persons come back in.
    room.setLocked(true);
    room.setHidden(true);
    // Held seats outlast their persons: the match goes on with nobody in
    // the room, for whoever comes back.
    room.setKeptWhenEmpty(true);
    // Persons get one as well, because decideBid and decideCard ask it whenever a person's time
    // runs out.
    for (Seat& each : seats)
        each.computer = makeComputerPlayer();
    ParamObject ready;
    for (int seat = 0; seat < seatsPerMatch; ++seat)
        ready.PutParamObject(key("p", seat), playerObject(seat));
    ready.PutInt("turnId", match.firstPlayer());
    room.sendToRoom("matchready", ready);
    room.sendToRoom("start", {});
    // The players must be logged before the deal below, since apply records events from then on.
    // The text gathers in logText until finish hands it over.
    if (logFiles) {
        log.emplace(logText);
        std::vector<LoggedSeat> players;
        for (int seat = 0; seat < seatsPerMatch; ++seat) {
            const Seat& each = seats[static_cast<std::size_t>(seat)];
            const bool computer = each.kind == Seat::Kind::Computer;
            players.push_back({seat + 1, each.name, computer, computer ? std::string(computerPlayerKind) : "person"});
        }
        log->match(players, LoggedMatch::Mixed);
    }
    deal();
}

void CallbreakExtension::deal()
{
    // One deadline covers all four bids of the round. It is set before apply, whose scheduleNext
    // reads it.
    bidDeadlineAt = room.now() + settings.bidDeadline;
    // A bid left from the previous round would otherwise be placed in this one, and would have the
    // seat's new bid refused as "alreadyBid".
    for (Seat& each : seats)
        each.queuedBid.reset();
    apply(match.deal(decks()), false);
}

// Checks a person's bid and queues it; the match itself gets it later, from the timer that
// scheduleNext sets.
void CallbreakExtension::bet(int seat, const UserInfo& sender, const ParamObject& params)
{
    auto refuse = [&](std::string_view reason) {
        ParamObject refusal;
        refusal.PutUtfString("reason", std::string(reason));
        refusal.PutInt("bet", params.GetInt("bet").value_or(-1));
        room.send("betRefused", refusal, {sender.id});
    };
    Seat& bidder = seats[static_cast<std::size_t>(seat)];
    const std::optional<std::int32_t> tricks = params.GetInt("bet");
    if (match.phase() != MatchPhase::Bidding)
        return refuse(refusalName(Refusal::NotBidding));
    if (!tricks || *tricks < 0 || *tricks > highestBid)
        return refuse(refusalName(Refusal::BidOutOfRange));
    if (match.bidOf(seat) || bidder.queuedBid)
        return refuse("alreadyBid");
    // Tables bid as soon as their cards come; the bids are placed in seat
    // order, each when its seat's turn comes.
    bidder.queuedBid = *tricks;
    // When the match is waiting for this very seat, its deadline timer is replaced by one that
    // places the bid at once. Otherwise the bid waits until the seats before it have bid.
    if (match.bidder() == seat)
        scheduleNext();
}

// The match judges the card. A refusal goes to the sender alone and leaves the turn's timer
// running, so wrong tries gain no time.
void CallbreakExtension::move(int seat, const UserInfo& sender, const ParamObject& params)
{
    const int card = params.GetInt("index").value_or(-1);
    const MatchStep step = match.play(seat, card);
    if (!step.accepted()) {
        ParamObject refusal;
        refusal.PutUtfString("reason", std::string(refusalName(*step.refusal)));
        refusal.PutInt("index", card);
        room.send("moveRefused", refusal, {sender.id});
        return;
    }
    apply(step, false);
}

void CallbreakExtension::rejoin(int seat, const UserInfo& sender)
{
    ParamObject state;
    state.PutInt("round", std::max(match.round(), 1));
    // At most one of the two is being waited for: the player of a card, else the bidder. It is
    // sent as a player id, with 0 when nobody is due.
    const std::optional<int> due = match.turn() ? match.turn() : match.bidder();
    state.PutInt("turn", due ? *due + 1 : 0);
    for (int each = 0; each < seatsPerMatch; ++each) {
        state.PutInt(key("pc", each), match.tricksWon(each));
        state.PutInt(key("pt", each), match.bidOf(each).value_or(0));
    }
    state.PutFloatArray("scores", {match.lastScores().begin(), match.lastScores().end()});
    state.PutFloatArray("tscores", {match.totals().begin(), match.totals().end()});
    state.PutIntArray("cards", match.hand(seat));
    state.PutIntArray("cardsRecieved", match.dealtHand(seat));
    room.send("rejoin", state, {sender.id});
    // The table shows whose turn it is from the next "setTurn": when that
    // turn is its own and already open, it hears it again now.
    if (match.turn() == seat) {
        ParamObject turn;
        turn.PutInt("turnId", seat + 1);
        room.send("setTurn", turn, {sender.id});
    }
}

// Every accepted step of the match goes through here: its events are logged and sent in order,
// then the timer for the next step is set. With `automatic` a played card is sent as "autoMove"
// instead of "move".
void CallbreakExtension::apply(const MatchStep& step, bool automatic)
{
    if (!step.accepted()) {
        // The extension asks only for what the match allows; a refusal here
        // is a fault of ours, and ends the room rather than hang it.
        throw std::logic_error("the match refused the server's own step: " + std::string(refusalName(*step.refusal)));
    }
    for (const MatchEvent& event : step.events) {
        // Recording comes before announcing because announcing MatchEnded runs finish, which
        // writes the log out and drops it.
        if (log)
            log->record(event, automatic);
        announce(event, automatic);
    }
    scheduleNext();
}

void CallbreakExtension::announce(const MatchEvent& event, bool automatic)
{
    std::visit(Overloaded{
                   [&](const RoundDealt& dealt) {
                       // Each person is sent its own hand only. A person who is away is skipped
                       // and gets the cards from "rejoin".
                       for (int seat = 0; seat < seatsPerMatch; ++seat) {
                           const Seat& each = seats[static_cast<std::size_t>(seat)];
                           if (each.kind != Seat::Kind::Person || each.userId == 0)
                               continue;
                           ParamObject cards;
                           cards.PutIntArray("cards", dealt.hands[static_cast<std::size_t>(seat)]);
                           room.send("mycards", cards, {each.userId});
                       }
                   },
                   [&](const BidPlaced& placed) {
                       ParamObject bid;
                       bid.PutInt("bet", placed.bid);
                       bid.PutInt("t", placed.seat + 1);
                       room.sendToRoom("bet", bid);
                   },
                   [&](const PlayDue& due) {
                       ParamObject turn;
                       turn.PutInt("turnId", due.seat + 1);
                       room.sendToRoom("setTurn", turn);
                   },
                   [&](const CardPlayed& played) {
                       ParamObject card;
                       card.PutInt("card", played.card);
                       card.PutInt("t", played.seat + 1);
                       room.sendToRoom(automatic ? "autoMove" : "move", card);
                   },
                   [&](const TrickTaken& taken) {
                       ParamObject winner;
                       winner.PutInt("id", taken.winner + 1);
                       winner.PutInt("hand", taken.tricks);
                       // Held back rather than sent, until announceTrickWinner runs at the end of
                       // the pause.
                       trickWinner = std::move(winner);
                   },
                   [&](const RoundScored& scored) {
                       ParamObject score;
                       score.PutInt("roundId", scored.round);
                       score.PutFloatArray("scores", {scored.scores.begin(), scored.scores.end()});
                       score.PutFloatArray("tscores", {scored.totals.begin(), scored.totals.end()});
                       room.sendToRoom("updateScore", score);
                   },
                   [&](const MatchEnded&) { finish(); },
                   [](const BidDue&) {},
               },
               event);
}

// Replaces whatever step was pending, so only one is ever waiting. A delay below zero, from a
// deadline already past, counts as zero.
void CallbreakExtension::after(std::chrono::milliseconds delay, std::function<void()> action)
{
    if (actionTimer)
        room.cancelTimer(*actionTimer);
    actionTimer = room.startTimer(std::max(delay, std::chrono::milliseconds(0)), [this, action = std::move(action)] {
        // Cleared before the action runs, because the action usually sets the next timer; clearing
        // it afterwards would forget that new timer.
        actionTimer.reset();
        action();
    });
}

// Reads only the match's phase and the seats, so it can be called again at any point of a running
// match, as bet does, and simply sets the timer anew.
void CallbreakExtension::scheduleNext()
{
    switch (match.phase()) {
    case MatchPhase::Bidding: {
        const int seat = *match.bidder();
        const Seat& bidder = seats[static_cast<std::size_t>(seat)];
        if (bidder.kind == Seat::Kind::Computer)
            return after(settings.computerThink, [this, seat] { decideBid(seat); });
        if (bidder.queuedBid)
            return after(std::chrono::milliseconds(0), [this, seat] {
                apply(match.bid(seat, *seats[static_cast<std::size_t>(seat)].queuedBid), false);
            });
        // The time left counts from the deal, not from this seat's turn: with a deadline of 12
        // seconds, a turn that comes after 5 leaves 7. Once the deadline has passed, the remaining
        // persons without a queued bid are bid for at once.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(bidDeadlineAt - room.now());
        return after(left, [this, seat] { decideBid(seat); });
    }
    case MatchPhase::Playing: {
        const int seat = *match.turn();
        const bool computer = seats[static_cast<std::size_t>(seat)].kind == Seat::Kind::Computer;
        // Unlike the bids, each card gets the full wait from the start of its own turn.
        return after(computer ? settings.computerThink : settings.turnDeadline, [this, seat] { decideCard(seat); });
    }
    case MatchPhase::TrickOver:
        return after(settings.trickPause, [this] {
            announceTrickWinner();
            apply(match.nextTrick(), false);
        });
    // The round's last trick gets its pause and its winner too, before the scores go out.
    case MatchPhase::RoundOver:
        return after(settings.trickPause, [this] {
            announceTrickWinner();
            apply(match.scoreRound(), false);
        });
    // Reached between rounds only; startMatch makes the first deal without this pause.
    case MatchPhase::Dealing:
        return after(settings.roundPause, [this] { deal(); });
    case MatchPhase::MatchOver:
        return after(settings.closeAfter, [this] { room.close(); });
    }
}

void CallbreakExtension::announceTrickWinner()
{
    if (!trickWinner)
        return;
    room.sendToRoom("handWinner", *trickWinner);
    // Cleared so that one trick is not announced twice.
    trickWinner.reset();
}

// Bids for a computer player after its thinking time, and for a person whose deadline has passed.
void CallbreakExtension::decideBid(int seat)
{
    Seat& bidder = seats[static_cast<std::size_t>(seat)];
    // Kept in range because apply throws when the match refuses a bid made here.
    const int tricks = std::clamp(bidder.computer->chooseBid(match.view(seat)), 0, highestBid);
    apply(match.bid(seat, tricks), false);
}

void CallbreakExtension::decideCard(int seat)
{
    const SeatView seen = match.view(seat);
    int card = seats[static_cast<std::size_t>(seat)].computer->chooseCard(seen);
    // A card outside the legal ones would be refused and make apply throw, ending the room, so a
    // legal one is put in its place.
    if (std::find(seen.legal.begin(), seen.legal.end(), card) == seen.legal.end()) {
        base::Log::write("callbreak: room ", room.room().id, ": the computer player chose a card it may not play; the first legal card goes");
        card = seen.legal.front();
    }
    // Cards of computer seats are marked automatic too, not only those played for a late person.
    apply(match.play(seat, card), true);
}

void CallbreakExtension::finish()
{
    stage = Stage::Over;
    room.setKeptWhenEmpty(false);
    // userLeft closes a finished room when its last person goes; if all are away already, no such
    // leave will come, so the room is closed here.
    if (std::none_of(seats.begin(), seats.end(), [](const Seat& each) { return each.kind == Seat::Kind::Person && each.userId != 0; }))
        room.close();
    if (log && logFiles) {
        logFiles->append(logText.str());
        log.reset();
    }
}

} // namespace callbreakroom
