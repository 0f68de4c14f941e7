/*
 * Checks the rules of a solo match: the deal, the bids, who takes a trick, the round scores and
 * the run of five rounds. The fixture supplies a match already dealt and waiting for bids, with a
 * table that records each call as text. Some tests play on from there through bidAll and
 * playToScoreCard, while others write the game's state directly and call a single rule method. The
 * recorded calls pile up from the first deal, so counts include it unless a test clears them.
 */
#include "CardNames.h"
#include "SoloMatch.h"
#include "base/Log.h"

#include <gtest/gtest.h>

#include <set>

namespace Callbreak::testing {
namespace {

using Game = SoloMatch;

TEST_F(Game, DealsThirteenCardsEachInPassesFromSeatZero)
{
    const Deck& deck = game().currentRound.deck;
    EXPECT_EQ(deck.cardsLeft(), 0);
    std::set<int> all;
    for (int id = 1; id <= 4; ++id) {
        const Player& player = seat(id);
        ASSERT_EQ(player.currentCardsIndex.size(), 13U);
        // One card goes to each seat per pass, so seat 2 gets in its second pass the card at 1 * 4
        // + 1 = 5 of the deck.
        for (std::size_t pass = 0; pass < 13; ++pass)
            EXPECT_EQ(player.currentCardsIndex[pass], deck.deck[pass * 4 + static_cast<std::size_t>(id - 1)].index);
        all.insert(player.currentCardsIndex.begin(), player.currentCardsIndex.end());
    }
    // Four hands of 13 that make 52 different values prove that no card is dealt twice.
    EXPECT_EQ(all.size(), 52U);
    EXPECT_EQ(table.lastCards, seat(1).currentCardsIndex) << "the human's cards reach the table in the order dealt";
    EXPECT_TRUE(game().isBid);
    EXPECT_EQ(ads.requests, 1) << "an interstitial is preloaded for the score card";
}

TEST_F(Game, MatchReadyCarriesTheFourSeatsAndTurnIdZero)
{
    EXPECT_EQ(table.calls.front(), "MatchReady");
    EXPECT_EQ(table.lastMatchReady.GetKeys(), (std::vector<std::string>{"p0", "p1", "p2", "p3", "turnId"}));
    EXPECT_EQ(table.lastMatchReady.GetInt("turnId"), 0);
    for (int i = 0; i < 4; ++i) {
        auto seatForm = table.lastMatchReady.GetParamObject("p" + std::to_string(i));
        ASSERT_TRUE(seatForm);
        // The keys count from 0 and the ids from 1, so "p0" carries player 1, the human, and the
        // other three are bots.
        EXPECT_EQ(seatForm->GetInt("id"), i + 1);
        EXPECT_EQ(seatForm->GetBool("bot"), i > 0);
    }
    EXPECT_EQ(seat(1).avatarId, 3) << "the human keeps the profile's avatar";
    for (int id = 2; id <= 4; ++id) {
        // Three bots draw on two names, so at least two of them share one. Names therefore cannot
        // identify a seat; the id does.
        EXPECT_TRUE(seat(id).name == "Asha" || seat(id).name == "Bimal");
        EXPECT_GE(seat(id).avatarId, 0);
        EXPECT_LT(seat(id).avatarId, 6);
    }
}

TEST_F(Game, BidsComeHumanFirstThenBotsWhoAlwaysBidTwo)
{
    bidAll(4);
    // The first number is the bid and the second the seat id, so "BetReceived 4 1" is the human's
    // bid of four.
    EXPECT_EQ(table.named("BetReceived"), (std::vector<std::string>{"BetReceived 4 1", "BetReceived 2 2", "BetReceived 2 3", "BetReceived 2 4"}));
    EXPECT_FALSE(game().isBid);
    EXPECT_EQ(table.calls.back(), "StartTimer 1") << "round 1 is led by list position 0";
}

struct TrickCase {
    std::vector<int> cards; // in play order, by players 1, 2, 3, 4
    int winner;
    const char* why;
};

TEST_F(Game, TrickGoesToTheHighestSpadeElseTheHighestOfTheSuitLed)
{
    // In the last row the five of spades beats the heart led, the three of spades fails against
    // that five, and the ace of spades beats it, so player 4 wins.
    const TrickCase cases[] = {
        {{hearts(10), hearts(13), spades(2), hearts(14)}, 3, "the two of spades beats the ace of hearts played after it"},
        {{diamonds(5), clubs(14), diamonds(3), hearts(13)}, 1, "off-suit non-spades never win"},
        {{spades(4), hearts(14), spades(12), spades(9)}, 3, "spades led: the highest spade"},
        {{clubs(2), clubs(9), clubs(14), clubs(10)}, 3, "all follow: the highest card"},
        {{hearts(3), spades(5), spades(3), spades(14)}, 4, "later spades compare with the winner so far"},
    };
    bidAll();
    for (const TrickCase& c : cases) {
        // The trick is written straight into the game without touching the players' hands. The two
        // lists run side by side: entry k of the turn sequence names who played card k.
        game().currentSubRound = Subround();
        for (std::size_t k = 0; k < c.cards.size(); ++k) {
            game().currentSubRound.cards.emplace_back(c.cards[k]);
            game().currentSubRound.playerTurnSequence.push_back(static_cast<int>(k) + 1);
        }
        // Tricks from earlier rows stay with their winners, and player 3 wins three of the rows,
        // so the check is on the increase and not on a fixed count.
        const auto before = seat(c.winner).handsMade.size();
        game().checkSubRound();
        EXPECT_EQ(game().lastWinnerID, c.winner) << c.why;
        EXPECT_EQ(game().currentSubRound.winnerId, c.winner) << c.why;
        ASSERT_EQ(seat(c.winner).handsMade.size(), before + 1) << c.why;
        EXPECT_EQ(seat(c.winner).handsMade.back().getCardCount(), 4) << "the winner keeps the trick's four cards";
        EXPECT_EQ(seat(c.winner).currentHandsCount, static_cast<int>(before) + 1);
        EXPECT_TRUE(game().isHandOver);
    }
}

TEST_F(Game, RoundScoresInThirtyTwoBitFloats)
{
    struct Case {
        int bid, tricks;
        float expected;
    };
    // Bid 1 with 10 tricks: 9 x 0.1f rounds to a float before 1 is added,
    // which gives the float above 1.9f, not 1.9f itself.
    const Case cases[] = {{3, 3, 3.0f},  {3, 5, 3.2f},  {3, 2, -3.0f}, {0, 2, 0.2f},
                          {5, 13, 5.8f}, {4, 3, -4.0f}, {1, 0, -1.0f}, {2, 4, 2.2f}, {1, 10, 1.9000001f}};
    for (const Case& c : cases) {
        for (int id = 1; id <= 4; ++id) {
            seat(id).totalHandsBid = c.bid;
            seat(id).handsMade.assign(static_cast<std::size_t>(c.tricks), Hand());
            // The earlier total is set again for each row, so the sums below do not build up over
            // the cases.
            seat(id).score = 1.5f;
        }
        game().calculateRoundScore();
        ASSERT_EQ(table.lastScores.size(), 4U);
        // The comparison is exact, so a change in the order or width of the arithmetic fails here
        // even when the printed score looks the same.
        EXPECT_EQ(table.lastScores[0], c.expected) << "bid " << c.bid << ", tricks " << c.tricks;
        EXPECT_EQ(table.lastTotals[0], 1.5f + c.expected) << "the total is a float sum";
    }
    EXPECT_EQ(table.calls.back(), "UpdateScore 1 shown");
}

TEST_F(Game, WholeMatchRunsFiveRoundsWithTheLeaderMovingOneSeatEachRound)
{
    base::LogCapture log;
    for (int round = 1; round <= 5; ++round) {
        table.calls.clear();
        stepUntil([&] { return !game().isBid; });
        const auto starts = table.named("StartTimer");
        ASSERT_FALSE(starts.empty());
        // The leader goes round the four seats: rounds 1 to 4 start with players 1 to 4, and round
        // 5 gives (5 - 1) % 4 + 1 = 1 again.
        EXPECT_EQ(starts.front(), "StartTimer " + std::to_string((round - 1) % 4 + 1)) << "round " << round;
        playToScoreCard();
        EXPECT_EQ(table.count("UpdateScore " + std::to_string(round) + " shown"), 1U);
        EXPECT_EQ(table.count("ResetSubRound"), 13U);
        // Thirteen tricks of four cards make 52 moves, so the human's cards were all played
        // automatically too.
        EXPECT_EQ(table.count("AutoMoveReceived"), 52U);
        EXPECT_EQ(game().currentRound.subRounds.size(), 0U) << "the scored round has moved to the list";
        EXPECT_EQ(static_cast<int>(game().rounds.size()), round);
        EXPECT_EQ(game().rounds.back().subRounds.size(), 13U) << "no 14th trick";
        host.CloseScoreCard();
    }
    EXPECT_TRUE(log.contains("end game"));
    // The calls were last cleared after the fifth deal, so a count here could only come from a
    // sixth.
    EXPECT_EQ(table.count("CardsReceived"), 0U) << "nothing is dealt after the fifth round";
    EXPECT_FALSE(game().isScoreCard);
}

TEST_F(Game, ScoreCardContinuesTheMatchOnlyOnce)
{
    bidAll();
    playToScoreCard();
    game().checkGameEnd();
    // The two deals are the opening one and that of round 2.
    ASSERT_EQ(table.count("CardsReceived"), 2U);
    const auto dealtBefore = seat(2).currentCardsIndex;
    game().checkGameEnd();
    EXPECT_EQ(table.count("CardsReceived"), 2U) << "a second close deals nothing";
    EXPECT_EQ(seat(2).currentCardsIndex, dealtBefore);
    EXPECT_EQ(game().rounds.size(), 1U);
}

} // namespace
} // namespace Callbreak::testing
