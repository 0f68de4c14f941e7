/*
 * Checks the host's clock: when bidding closes, when bots and the human are played for, how long a
 * trick and a finished round stay up, and how closing the score card or an advertisement moves the
 * match on. Time passes only through step, whose default is half a second, so 19 steps stop just
 * short of a ten second limit and the 20th reaches it. The recorded table calls show what the host
 * did and in which order. The tests on HostOnline and HostSeating build their own host because
 * they need other settings.
 */
#include "SoloMatch.h"
#include "base/Log.h"

#include <gtest/gtest.h>

namespace Callbreak::testing {
namespace {

using Host = SoloMatch;

TEST_F(Host, BiddingClosesAtTenSecondsWithTheSlidersWholeValue)
{
    // The fraction is cut off, not rounded: 3.7 becomes a bid of 3.
    table.sliderValue = 3.7f;
    step(19);
    EXPECT_EQ(table.count("BetReceived"), 0U) << "9.5 s: still open";
    step(1);
    EXPECT_EQ(table.named("BetReceived"), (std::vector<std::string>{"BetReceived 3 1", "BetReceived 2 2", "BetReceived 2 3", "BetReceived 2 4"}));
    EXPECT_EQ(table.calls.back(), "StartTimer 1");
}

TEST_F(Host, BidArrivingAfterTheHostBidForTheHumanIsDropped)
{
    step(20);
    ASSERT_EQ(seat(1).totalHandsBid, 1);
    // The host has already bid 1 for the human, so this later bid must neither replace it nor
    // reach the table as a fifth one.
    seat(1).PlaceBet(5);
    EXPECT_EQ(seat(1).totalHandsBid, 1);
    EXPECT_EQ(table.count("BetReceived"), 4U);
}

TEST_F(Host, BotPlaysAfterAQuarterSecondNotBefore)
{
    bidAll();
    ASSERT_TRUE(seat(1).throwCard(seat(1).currentCardsIndex.front(), false));
    ASSERT_EQ(table.calls.back(), "StartTimer 2");
    // Steps of 0.1 s are needed to look on both sides of the quarter second; the default step
    // would jump over it.
    step(2, 0.1f);
    EXPECT_EQ(table.count("AutoMoveReceived"), 0U) << "0.2 s";
    step(1, 0.1f);
    EXPECT_EQ(table.count("AutoMoveReceived"), 1U) << "0.3 s";
    EXPECT_EQ(table.calls.back(), "StartTimer 3");
}

TEST_F(Host, HumanGetsTheAutomaticCardAtTenSeconds)
{
    bidAll();
    ASSERT_EQ(table.calls.back(), "StartTimer 1");
    // The card is read before the time runs, because playing it takes it out of the hand.
    const int expected = seat(1).currentCardsIndex.back(); // leading: the last card dealt
    step(19);
    EXPECT_EQ(table.count("AutoMoveReceived"), 0U) << "9.5 s";
    step(1);
    EXPECT_EQ(table.count("AutoMoveReceived " + std::to_string(expected) + " 1"), 1U);
    EXPECT_EQ(table.count("autoRemoveCards"), 0U);
}

TEST_F(Host, TrickStaysOnTheTableForOneSecondThenTheWinnerLeads)
{
    bidAll();
    stepUntil([&] { return game().isHandOver; }, 0.25f);
    ASSERT_EQ(game().currentSubRound.cards.size(), 4U);
    const int winner = game().lastWinnerID;
    table.calls.clear();
    // Three steps make 0.9 s and the fourth 1.2 s, so the one second pause ends within that last
    // step.
    step(3, 0.3f);
    EXPECT_TRUE(table.calls.empty()) << "0.9 s: nothing moves, no bot plays into the pause";
    step(1, 0.3f);
    EXPECT_EQ(table.calls, (std::vector<std::string>{"ResetSubRound " + std::to_string(winner) + " 1", "StartTimer " + std::to_string(winner)}));
}

TEST_F(Host, TurnsRunInIdOrderAndWrapToOne)
{
    bidAll();
    for (int id : {3, 4, 1}) {
        // The turn is set to the seat before the expected one, which is 4 when the turn should
        // wrap to 1.
        host.whoseTurn = &seat(id == 1 ? 4 : id - 1);
        host.updateTurn();
        EXPECT_EQ(host.whoseTurn->id, id);
        EXPECT_EQ(table.calls.back(), "StartTimer " + std::to_string(id));
    }
}

TEST_F(Host, RoundIsScoredOneSecondAfterTheLastTrickAndWaitsForTheScoreCard)
{
    bidAll();
    stepUntil([&] { return game().isRound; });
    table.calls.clear();
    step(1);
    EXPECT_TRUE(table.calls.empty()) << "0.5 s";
    step(2);
    EXPECT_EQ(table.calls, std::vector<std::string>{"UpdateScore 1 shown"}) << "scores and score card in one call";
    ASSERT_TRUE(game().isScoreCard);
    step(2);
    EXPECT_FALSE(host.isTimer) << "the timer stops at the score card";
    // A hundred steps are 50 s, far beyond every other wait tested here.
    step(100);
    EXPECT_EQ(table.calls.size(), 1U) << "nothing is dealt until the score card is closed";
    host.CloseScoreCard();
    EXPECT_EQ(table.calls.back(), "CardsReceived");
}

TEST_F(Host, ScoreCardWithAnAdvertisementContinuesWhenItCloses)
{
    bidAll();
    playToScoreCard();
    ads.loaded = true;
    host.CloseScoreCard();
    // The advertisement keeps a callback for its closing, and the match goes on from that callback
    // and not from the button.
    ASSERT_TRUE(ads.onClosed);
    EXPECT_EQ(table.count("CardsReceived"), 1U) << "no deal while the advertisement is up";
    ads.onClosed();
    EXPECT_EQ(table.count("CardsReceived"), 2U);
    // The callback and the button are each tried once more, because both lead to the same step and
    // neither may deal twice.
    ads.onClosed();
    host.CloseScoreCard();
    EXPECT_EQ(table.count("CardsReceived"), 2U) << "the match continues once per score card";
}

TEST_F(Host, AdvertisementClosingAfterTheTableWentOnLeavesTheNewRoundAlone)
{
    bidAll();
    playToScoreCard();
    ads.loaded = true;
    host.CloseScoreCard();
    // The match goes on while the advertisement is still up, so its callback arrives when no score
    // card is waiting any longer.
    game().checkGameEnd(); // the table's own handler, first
    ASSERT_TRUE(game().isBid);
    ads.onClosed();
    EXPECT_TRUE(host.isTimer) << "the new round's bidding clock keeps running";
    step(20);
    // Four bids from each of the two rounds make eight.
    EXPECT_EQ(table.count("BetReceived"), 8U) << "bidding closes at 10 s as usual";
}

TEST_F(Host, ClosingTheScoreCardWhenNoneIsUpChangesNothing)
{
    bidAll();
    ads.loaded = true;
    host.CloseScoreCard();
    EXPECT_FALSE(ads.onClosed) << "no advertisement shown mid-round";
    EXPECT_TRUE(host.isTimer);
}

TEST(HostOnline, ClosingTheScoreCardOnlyHidesThePanel)
{
    RecordingTable table;
    ScriptedAds ads;
    HostSettings settings;
    settings.isSinglePlayer = false;
    CallbreakServer host(table, ads, settings);
    host.CloseScoreCard();
    EXPECT_EQ(table.calls, std::vector<std::string>{"hideScorePanel"});
}

TEST(HostSeating, MissingBotNamesStillSeatTheBots)
{
    RecordingTable table;
    NoAds ads;
    CallbreakServer host(table, ads, HostSettings{});
    // The human is put in the list first, and startGame fills the remaining three seats with bots.
    host.playersList.emplace_back(1, "You", false);
    host.startGame();
    ASSERT_EQ(host.playersList.size(), 4U);
    // With no names to draw from, a bot is named after its id, and the last list position, 3,
    // holds id 4.
    EXPECT_EQ(host.playersList[3].name, "Bot 4");
}

TEST_F(Host, SameShuffleSeedDealsTheSameMatch)
{
    RecordingTable otherTable;
    NoAds otherAds;
    CallbreakServer other(otherTable, otherAds, settings());
    other.playersList.emplace_back(1, "You", false);
    other.startGame();
    // The human's hand is compared in dealing order, so the same cards in another order would
    // fail.
    EXPECT_EQ(otherTable.lastCards, table.lastCards);
}

} // namespace
} // namespace Callbreak::testing
