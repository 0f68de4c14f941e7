/*
 * Drives the match state machine step by step and checks what each step returns and what state it
 * leaves behind. A step gives either a refusal or a list of events, and it moves the match through
 * dealing, bidding, playing, the pause after a trick, scoring and the end after five rounds. The
 * fixture deals an unshuffled deck first, so expected cards can be written as plain numbers. Later
 * tests let a bot play whole matches and run the solo host beside the machine on the same deals.
 */
#include "CardNames.h"
#include "SoloMatch.h"
#include "rules/Match.h"
#include "rules/SeatStrategy.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <sstream>

namespace Callbreak::testing {
namespace {

// Copies the events of one kind out of a step, in the order they were reported. The result is
// empty when there are none, so check its size or use at() before reading an element.
template <class Event>
std::vector<Event> eventsOf(const MatchStep& step)
{
    std::vector<Event> found;
    for (const MatchEvent& event : step.events)
        if (const auto* wanted = std::get_if<Event>(&event))
            found.push_back(*wanted);
    return found;
}

// An unshuffled deck deals seat k the cards k, k + 4, k + 8, ...
class MatchSteps : public ::testing::Test {
protected:
    Match match;
    Deck deck;

    // A fatal failure here makes GoogleTest skip the test body, so no test runs on a match that
    // was not dealt.
    void SetUp() override { ASSERT_TRUE(match.deal(deck).accepted()); }

    // Asks the match who is due each time instead of counting seats. Call it only while bidding is
    // open and no seat has bid, since it places one bid for each seat.
    void bidAll(int each = 3)
    {
        for (int k = 0; k < seatsPerMatch; ++k)
            ASSERT_TRUE(match.bid(*match.bidder(), each).accepted());
    }

    // Plays `card` for the seat whose turn it is; the step must be accepted.
    MatchStep playNext(int card)
    {
        // Needs a seat that is due to play: turn() is empty during bidding, and an empty optional
        // must not be dereferenced.
        MatchStep step = match.play(*match.turn(), card);
        // ASSERT_TRUE cannot be used here, because it returns without a value and this helper
        // returns the step.
        EXPECT_TRUE(step.accepted()) << "card " << card;
        return step;
    }

    // The whole state as seat 0 sees it and the cards of every seat: what a
    // refused step must leave alone.
    std::string snapshot() const
    {
        // -1 stands for nobody being due, so that state cannot be mistaken for seat 0 being due.
        std::string text = std::to_string(static_cast<int>(match.phase())) + "/" + std::to_string(match.turn().value_or(-1)) + "/" +
                           std::to_string(match.bidder().value_or(-1)) + "/" + std::to_string(match.currentTrick().size());
        for (int seat = 0; seat < seatsPerMatch; ++seat) {
            text += "|" + std::to_string(match.bidOf(seat).value_or(-1));
            for (int card : match.hand(seat))
                text += "," + std::to_string(card);
        }
        return text;
    }
};

TEST_F(MatchSteps, DealsInPassesFromSeatZeroAndOpensBiddingAtTheFirstPlayer)
{
    EXPECT_EQ(match.round(), 1);
    EXPECT_EQ(match.phase(), MatchPhase::Bidding);
    for (int seat = 0; seat < seatsPerMatch; ++seat) {
        ASSERT_EQ(match.hand(seat).size(), 13U);
        // Each pass gives one card to every seat, so seat 2 gets card 3 * 4 + 2 = 14 on pass 3,
        // counted from 0.
        for (std::size_t pass = 0; pass < 13; ++pass)
            EXPECT_EQ(match.hand(seat)[pass], static_cast<int>(pass) * 4 + seat);
        EXPECT_EQ(match.dealtHand(seat), match.hand(seat));
    }
    EXPECT_EQ(match.bidder(), 0);
    EXPECT_FALSE(match.turn());
}

TEST_F(MatchSteps, BidsGoRoundInSeatOrderThenTheFirstPlayerLeads)
{
    std::vector<int> order;
    for (int k = 0; k < 4; ++k) {
        const int seat = *match.bidder();
        order.push_back(seat);
        // Each seat bids a different number, so a bid stored for the wrong seat would show: seat 2
        // must end up with 3.
        MatchStep step = match.bid(seat, k + 1);
        ASSERT_TRUE(step.accepted());
        ASSERT_EQ(eventsOf<BidPlaced>(step).size(), 1U);
        EXPECT_EQ(eventsOf<BidPlaced>(step)[0].bid, k + 1);
        // The first three bids each announce the next bidder. The fourth closes the bidding and
        // announces a play instead, with the lead back at seat 0.
        if (k < 3)
            EXPECT_EQ(eventsOf<BidDue>(step).at(0).seat, (seat + 1) % 4);
        else
            EXPECT_EQ(eventsOf<PlayDue>(step).at(0).seat, 0);
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(match.phase(), MatchPhase::Playing);
    EXPECT_EQ(match.bidOf(2), 3);
}

TEST_F(MatchSteps, RefusedStepsChangeNothing)
{
    struct Case {
        const char* what;
        // Held as a callable so that the step runs only after the snapshot has been taken.
        std::function<MatchStep(Match&)> step;
        Refusal expected;
    };
    // Bidding: seat 0's bid is due.
    const Case bidding[] = {
        {"a bid out of turn", [](Match& m) { return m.bid(2, 3); }, Refusal::NotYourTurn},
        {"a bid above 13", [](Match& m) { return m.bid(0, 14); }, Refusal::BidOutOfRange},
        {"a negative bid", [](Match& m) { return m.bid(0, -1); }, Refusal::BidOutOfRange},
        {"a seat that does not exist", [](Match& m) { return m.bid(4, 3); }, Refusal::NoSuchSeat},
        {"a card while bidding", [](Match& m) { return m.play(0, 0); }, Refusal::NotPlaying},
        {"a deal mid-round", [](Match& m) { return m.deal(Deck()); }, Refusal::OutOfOrder},
        {"a next trick while bidding", [](Match& m) { return m.nextTrick(); }, Refusal::OutOfOrder},
        {"scoring while bidding", [](Match& m) { return m.scoreRound(); }, Refusal::OutOfOrder},
    };
    // The rows all run on the same match and rely on each refusal leaving it as it was. If one
    // step went through, the rows after it would start from a different state.
    for (const Case& c : bidding) {
        const std::string before = snapshot();
        MatchStep step = c.step(match);
        EXPECT_EQ(step.refusal, c.expected) << c.what;
        EXPECT_TRUE(step.events.empty()) << c.what;
        EXPECT_EQ(snapshot(), before) << c.what;
    }

    bidAll();
    // Seat 0 leads the 2 of hearts (card 0). Seat 1 holds the cards 1, 5,
    // ... 49: hearts among them, and the queen of spades (49); card 2 is
    // seat 2's.
    playNext(hearts(2));
    // Card 2 is a heart and would follow suit, so its refusal can only come from seat 1 not
    // holding it.
    const Case playing[] = {
        {"a card out of turn", [](Match& m) { return m.play(2, 2); }, Refusal::NotYourTurn},
        {"a second card from the seat that led", [](Match& m) { return m.play(0, 4); }, Refusal::NotYourTurn},
        {"a card not held", [](Match& m) { return m.play(1, 2); }, Refusal::CardNotHeld},
        {"a card not in the deck", [](Match& m) { return m.play(1, 77); }, Refusal::CardNotHeld},
        {"not following suit while able", [](Match& m) { return m.play(1, spades(12)); }, Refusal::MustFollowSuit},
        {"a bid while playing", [](Match& m) { return m.bid(1, 3); }, Refusal::NotBidding},
    };
    for (const Case& c : playing) {
        const std::string before = snapshot();
        MatchStep step = c.step(match);
        EXPECT_EQ(step.refusal, c.expected) << c.what;
        EXPECT_EQ(snapshot(), before) << c.what;
    }
}

TEST_F(MatchSteps, LegalCardsAreTheSuitLedWhileHeld)
{
    bidAll();
    playNext(hearts(2));
    // Seat 1's cards go up by four, and its next one, 13, is already the first diamond.
    EXPECT_EQ(match.legalCards(1), (std::vector<int>{1, 5, 9})) << "the hearts seat 1 holds";
    EXPECT_TRUE(match.legalCards(2).empty()) << "not seat 2's turn";
}

// A deck that deals seat k the cards of hands[k], in that order.
Deck deckDealing(const std::array<std::vector<int>, 4>& hands)
{
    Deck deck;
    // Reverses the deal: the card for hands[3][2] goes to position 2 * 4 + 3 = 11. Every hand must
    // hold at least 13 cards, because the indexing is not checked.
    for (std::size_t pass = 0; pass < 13; ++pass)
        for (std::size_t seat = 0; seat < 4; ++seat)
            deck.deck[pass * 4 + seat] = Card(hands[seat][pass]);
    return deck;
}

TEST(MatchVoid, ASeatWithoutTheSuitLedMustPlayASpadeWhenItHoldsOne)
{
    // Seat 0 gets all the hearts and seat 2 all the clubs. Seat 1 gets 7 diamonds and 6 spades,
    // seat 3 the other 6 diamonds and 7 spades. That makes 13 cards each with none repeated, as
    // deal() requires.
    std::array<std::vector<int>, 4> hands;
    for (int v = 2; v <= 14; ++v) {
        hands[0].push_back(hearts(v));
        hands[2].push_back(clubs(v));
    }
    for (int v = 2; v <= 8; ++v)
        hands[1].push_back(diamonds(v));
    for (int v = 2; v <= 7; ++v)
        hands[1].push_back(spades(v));
    for (int v = 9; v <= 14; ++v)
        hands[3].push_back(diamonds(v));
    for (int v = 8; v <= 14; ++v)
        hands[3].push_back(spades(v));
    Match match;
    ASSERT_TRUE(match.deal(deckDealing(hands)).accepted());
    for (int k = 0; k < 4; ++k)
        ASSERT_TRUE(match.bid(*match.bidder(), 1).accepted());
    ASSERT_TRUE(match.play(0, hearts(14)).accepted());
    EXPECT_EQ(match.play(1, diamonds(2)).refusal, Refusal::MustPlaySpade);
    EXPECT_EQ(match.legalCards(1).size(), 6U) << "its six spades";
    ASSERT_TRUE(match.play(1, spades(2)).accepted());
    // The refused diamond did not use up seat 1's turn. Now seat 2, with clubs only, has its whole
    // hand to choose from.
    EXPECT_EQ(match.legalCards(2), hands[2]) << "neither hearts nor spades: anything";
    ASSERT_TRUE(match.play(2, clubs(14)).accepted());
    // TrickTaken is expected as the last event of the step that completes the trick; std::get
    // throws if another kind stands there.
    MatchStep last = match.play(3, spades(8));
    ASSERT_TRUE(last.accepted());
    EXPECT_EQ(std::get<TrickTaken>(last.events.back()).winner, 3) << "the higher spade over the lower one and the ace led";
}

TEST_F(MatchSteps, TheFourthCardTakesTheTrickAndTheWinnerLeadsAfterThePause)
{
    bidAll();
    // Cards 0 to 3 are the lowest hearts of seats 0 to 3, so every seat follows suit with a card
    // of its own.
    playNext(hearts(2));
    playNext(hearts(3));
    playNext(hearts(4));
    MatchStep last = playNext(hearts(5));
    ASSERT_EQ(eventsOf<TrickTaken>(last).size(), 1U);
    const TrickTaken taken = eventsOf<TrickTaken>(last)[0];
    EXPECT_EQ(taken.trick, 1);
    EXPECT_EQ(taken.winner, 3) << "the five of hearts is highest";
    EXPECT_EQ(taken.tricks, 1);
    EXPECT_EQ(match.phase(), MatchPhase::TrickOver);
    // By the time the step returns, the four cards have left the current trick and stand in the
    // list of taken tricks.
    EXPECT_TRUE(match.currentTrick().empty());
    ASSERT_EQ(match.takenTricks().size(), 1U);
    // Card 7 belongs to seat 3, which won the trick, so only the pause can be the reason for the
    // refusal.
    EXPECT_EQ(match.play(3, 7).refusal, Refusal::NotPlaying) << "no card during the pause";
    MatchStep next = match.nextTrick();
    ASSERT_EQ(eventsOf<PlayDue>(next).size(), 1U);
    EXPECT_EQ(eventsOf<PlayDue>(next)[0].seat, 3);
    EXPECT_EQ(match.tricksWon(3), 1);
}

TEST_F(MatchSteps, ViewShowsOnlyTheSeatsOwnCards)
{
    // Bids 2 instead of the default 3, the value looked for in the view's bids below.
    bidAll(2);
    playNext(hearts(2));
    const SeatView seen = match.view(1);
    EXPECT_EQ(seen.hand, match.hand(1));
    EXPECT_TRUE(seen.toPlay);
    EXPECT_FALSE(seen.toBid);
    EXPECT_EQ(seen.legal, match.legalCards(1));
    ASSERT_EQ(seen.trick.size(), 1U);
    EXPECT_EQ(seen.trick[0].card, hearts(2));
    EXPECT_EQ(seen.bids[3], 2);
    EXPECT_TRUE(match.view(2).legal.empty());
}

// Plays whole matches with the solo computer player in every seat.
MatchStep playOut(Match& match, std::uint64_t seed, std::vector<MatchEvent>& events)
{
    // One bot object serves all four seats. It is given only the view of the seat that is due, so
    // its choices cannot draw on the other hands.
    SoloBotStrategy bot;
    MatchStep step;
    auto keep = [&](MatchStep taken) {
        // The refusal is dereferenced only when the check fails, since GoogleTest evaluates the
        // streamed message only then.
        EXPECT_TRUE(taken.accepted()) << refusalName(*taken.refusal);
        // The events must be copied before the step is moved from on the next line.
        events.insert(events.end(), taken.events.begin(), taken.events.end());
        step = std::move(taken);
    };
    // `round` goes up with every step, not with every deal. The deals of one match therefore still
    // get different seeds, and the same seed repeats the whole match.
    for (std::uint64_t round = 0; match.phase() != MatchPhase::MatchOver; ++round) {
        switch (match.phase()) {
        case MatchPhase::Dealing: {
            Deck deck;
            deck.shuffle(seed * 10 + round);
            keep(match.deal(deck));
            break;
        }
        case MatchPhase::Bidding: keep(match.bid(*match.bidder(), bot.chooseBid(match.view(*match.bidder())))); break;
        case MatchPhase::Playing: keep(match.play(*match.turn(), bot.chooseCard(match.view(*match.turn())))); break;
        case MatchPhase::TrickOver: keep(match.nextTrick()); break;
        case MatchPhase::RoundOver: keep(match.scoreRound()); break;
        case MatchPhase::MatchOver: break;
        }
        // A refused step leaves the phase as it was, so without this exit the loop could repeat
        // the same step for ever.
        if (!step.accepted())
            break;
    }
    return step;
}

TEST(MatchWhole, FiveRoundsWithTheFirstPlayerMovingOneSeatEachRound)
{
    for (std::uint64_t seed = 1; seed <= 30; ++seed) {
        Match match;
        std::vector<MatchEvent> events;
        playOut(match, seed, events);
        ASSERT_EQ(match.phase(), MatchPhase::MatchOver);
        int round = 0;
        int plays = 0;
        // Set by each deal and cleared by the first BidDue after it, so only the bid that opens a
        // round is compared with the expected first player.
        bool expectFirstBid = false;
        std::array<float, 4> totals{};
        for (const MatchEvent& event : events) {
            if (const auto* dealt = std::get_if<RoundDealt>(&event)) {
                // Counting inside the check makes the round numbers run from 1 upwards without a
                // gap.
                EXPECT_EQ(dealt->round, ++round);
                std::set<int> all;
                for (const auto& hand : dealt->hands)
                    all.insert(hand.begin(), hand.end());
                // The set merges equal cards, so a size of 52 shows that no card was dealt twice.
                EXPECT_EQ(all.size(), 52U);
                expectFirstBid = true;
            } else if (const auto* due = std::get_if<BidDue>(&event); due && expectFirstBid) {
                // Rounds 1 to 4 open at seats 0 to 3, and round 5 comes back to seat 0.
                EXPECT_EQ(due->seat, (round - 1) % 4) << "round " << round;
                expectFirstBid = false;
            } else if (std::holds_alternative<CardPlayed>(event)) {
                ++plays;
            } else if (const auto* scored = std::get_if<RoundScored>(&event)) {
                EXPECT_EQ(scored->round, round);
                for (std::size_t seat = 0; seat < 4; ++seat)
                    totals[seat] += scored->scores[seat];
                // The floats are compared without a tolerance, so the expected totals are built up
                // one round at a time, in the order of the events.
                EXPECT_EQ(scored->totals, totals);
            }
        }
        EXPECT_EQ(round, 5);
        EXPECT_EQ(plays, 5 * 52);
        ASSERT_TRUE(std::holds_alternative<MatchEnded>(events.back()));
        EXPECT_EQ(std::get<MatchEnded>(events.back()).totals, totals);
        EXPECT_EQ(match.deal(Deck()).refusal, Refusal::OutOfOrder) << "nothing is dealt after the fifth round";
    }
}

TEST(MatchWhole, ADeckThatIsNotFiftyTwoCardsOnceIsRefused)
{
    Match match;
    Deck doubled;
    // Card 5 is now absent and card 6 is there twice. The deck still has 52 cards, so counting
    // them would not be enough to refuse it.
    doubled.deck[5] = doubled.deck[6];
    EXPECT_EQ(match.deal(doubled).refusal, Refusal::NotADeck);
    Deck shortDeck;
    shortDeck.deck.pop_back();
    EXPECT_EQ(match.deal(shortDeck).refusal, Refusal::NotADeck);
    EXPECT_EQ(match.round(), 0);
}

// The local host and the state machine, fed the same deals and cards, take
// the same tricks and score the same: a server running the machine and a
// table running the host cannot disagree.
TEST_F(SoloMatch, HostAndStateMachineAgreeOnEveryTrickAndScore)
{
    Match match;
    std::array<int, 4> bids{};
    int bidsSeen = 0;
    int tricksCompared = 0;
    int roundsCompared = 0;
    // Follows the host through the calls it makes to the table, each a text of a name and up to
    // two numbers used here. Numbers that a call does not carry stay 0. A failed ASSERT leaves
    // only this callback, not the test.
    table.onCall = [&](const std::string& call) {
        std::istringstream words(call);
        std::string name;
        int a = 0, b = 0;
        words >> name >> a >> b;
        if (name == "BetReceived") {
            // The first bid of a round shows that the host has dealt, so its deck is given to the
            // match at this point.
            if (bidsSeen++ == 0) {
                ASSERT_TRUE(match.deal(game().currentRound.deck).accepted());
            }
            bids[static_cast<std::size_t>(b - 1)] = a;
            // Bids are stored by seat as they arrive and placed once all four are known, in the
            // order the match asks for them. The order of the host's calls therefore does not
            // matter.
            for (int k = 0; bidsSeen == 4 && k < 4; ++k) {
                ASSERT_TRUE(match.bid(*match.bidder(), bids[static_cast<std::size_t>(*match.bidder())]).accepted());
            }
        } else if (name == "AutoMoveReceived" || name == "autoRemoveCards") {
            // autoRemoveCards carries only the card and stands for seat 0. AutoMoveReceived also
            // carries a player number counted from 1, so a 2 there means seat 1.
            const int seat = name == "autoRemoveCards" ? 0 : b - 1;
            ASSERT_TRUE(match.play(seat, a).accepted()) << call;
        } else if (name == "ResetSubRound") {
            ASSERT_EQ(match.takenTricks().back().winner, a - 1);
            EXPECT_EQ(match.tricksWon(a - 1), b);
            ++tricksCompared;
            // Ends the pause, so that the match is ready for the host's next card.
            if (match.phase() == MatchPhase::TrickOver)
                match.nextTrick();
        } else if (name == "UpdateScore") {
            MatchStep scored = match.scoreRound();
            ASSERT_TRUE(scored.accepted());
            const RoundScored& score = std::get<RoundScored>(scored.events.front());
            EXPECT_EQ(std::vector<float>(score.scores.begin(), score.scores.end()), table.lastScores);
            EXPECT_EQ(std::vector<float>(score.totals.begin(), score.totals.end()), table.lastTotals);
            // Makes the next round's first bid deal again.
            bidsSeen = 0;
            ++roundsCompared;
        }
    };
    table.sliderValue = 4.0f;
    for (int round = 1; round <= 5; ++round) {
        playToScoreCard();
        host.CloseScoreCard();
    }
    // The counts prove that the comparisons in the callback really ran: 5 rounds of 13 tricks make
    // 65.
    EXPECT_EQ(roundsCompared, 5);
    EXPECT_EQ(tricksCompared, 65);
    EXPECT_EQ(match.phase(), MatchPhase::MatchOver);
}

} // namespace
} // namespace Callbreak::testing
