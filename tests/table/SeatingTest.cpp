// Who sits where: solo, the human at the bottom and the computer players
// round the table; online, the local player at the bottom and the others
// in player-id order after them.
#include "TableScene.h"
#include "rules/CallbreakServer.h"
#include "table/CircleFillHandler.h"
#include "table/ScrollingTexture.h"

#include <gtest/gtest.h>

namespace Callbreak {
namespace {

using testing::TableScene;

class SeatingTest : public TableScene {};

TEST_F(SeatingTest, SoloSeatsTheHumanAtTheBottomAndTheComputerPlayersInIdOrder)
{
    loadSolo();
    ASSERT_EQ(table->players.size(), 4u);
    for (int seat = 0; seat < 4; ++seat) {
        const Player& player = table->players[static_cast<std::size_t>(seat)];
        EXPECT_EQ(player.id, seat + 1);
        EXPECT_EQ(player.isBot, seat != 0);
        EXPECT_EQ(table->GetPlayerInUI(seat + 1), seat);
        const SeatWidgets& widgets = table->playerTranforms[static_cast<std::size_t>(seat)];
        EXPECT_EQ(widgets.nameTxt->text->text, player.name);
        EXPECT_EQ(widgets.scoreTxt->text->text, "Score : 0");
        EXPECT_EQ(table->scorePlayerPanel[static_cast<std::size_t>(seat)].nameTxt->text->text, player.name);
        // The human leads the first trick: only their ring runs.
        EXPECT_EQ(widgets.turnRing->node().activeSelf(), seat == 0);
    }
    EXPECT_EQ(table->players[0].name, "Asha");
    EXPECT_EQ(table->roundTxt->text->text, "1/5");
    EXPECT_FALSE(table->waitingPanel->activeSelf());
    EXPECT_EQ(table->GetPlayerInUI(5), -1);
}

TEST_F(SeatingTest, OnlineThirdPlayerSitsAtTheBottomWithTheOthersRoundTheTable)
{
    loadOnline();
    seatOnline(3);
    const std::array<int, 4> idAtSeat{3, 4, 1, 2};
    for (std::size_t seat = 0; seat < 4; ++seat) {
        const std::string& name = names[static_cast<std::size_t>(idAtSeat[seat] - 1)];
        EXPECT_EQ(table->players[seat].id, idAtSeat[seat]);
        EXPECT_EQ(table->playerTranforms[seat].nameTxt->text->text, name);
        EXPECT_EQ(table->playerTranforms[seat].avatar->image->sprite, table->avatarSprites[static_cast<std::size_t>(idAtSeat[seat] - 1)]);
        EXPECT_EQ(table->scorePlayerPanel[seat].nameTxt->text->text, name);
        EXPECT_EQ(table->playerTranforms[seat].bidTxt->text->text, "0/0");
        EXPECT_EQ(table->playerTranforms[seat].scoreTxt->text->text, "Score : 0");
        // The matchmaking slot of the seat stops on its player.
        EXPECT_FALSE(table->scrollingTextures[seat]->canScroll);
        EXPECT_EQ(table->scrollingTextures[seat]->name, name);
    }
    EXPECT_EQ(table->GetPlayerInUI(1), 2);
    // "turnId" 0 is player 1's turn: the ring at the top.
    EXPECT_TRUE(table->playerTranforms[2].turnRing->node().activeSelf());
    EXPECT_FALSE(table->playerTranforms[0].turnRing->node().activeSelf());
    EXPECT_FALSE(table->isMyTurn);
    EXPECT_FALSE(table->waitingPanel->activeSelf());

    // Player 1 bids 4: the label at the top.
    net::ParamObject bet;
    bet.PutInt("bet", 4);
    bet.PutInt("t", 1);
    receive("bet", bet);
    EXPECT_EQ(table->playerTranforms[2].bidTxt->text->text, "0/4");
    EXPECT_EQ(table->players[2].totalHandsBid, 4);
}

TEST_F(SeatingTest, OnlineTableWaitsForStartAndDropsMatchMessagesWhileDisconnected)
{
    loadOnline();
    table->pIndex = 2;
    net::ParamObject ready;
    for (int i = 0; i < 4; ++i) {
        net::ParamObject player;
        player.PutInt("id", i + 1);
        player.PutUtfString("name", names[static_cast<std::size_t>(i)]);
        ready.PutParamObject("p" + std::to_string(i), player);
    }
    ready.PutInt("turnId", 1);
    receive("matchready", ready);
    EXPECT_TRUE(table->waitingPanel->activeSelf());
    EXPECT_EQ(table->players[0].id, 2);
    receive("start");
    EXPECT_FALSE(table->waitingPanel->activeSelf());
    EXPECT_TRUE(table->isMyTurn); // "turnId" 1 is player 2, the local one

    table->isConnected = false;
    deal({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    EXPECT_FALSE(table->isBid);
    EXPECT_TRUE(table->currentPlayerCards.empty());
}

struct MatchMessageCase {
    bool privateRoom;
    const char* mainPlayerName;
    int pIndexAfter;
};

TEST_F(SeatingTest, MatchMessageStopsTheSlotsAndMovesTheLocalPlayerOnlyInAPrivateRoom)
{
    const std::vector<MatchMessageCase> cases{
        {false, "Asha", 1},  // a quick match: the server's seating stands
        {true, "Maya", 1},   // another player's message
        {true, "Asha", 3},   // own message in a private room: "playerIndex" + 1
    };
    loadOnline();
    for (const MatchMessageCase& c : cases) {
        SCOPED_TRACE(c.mainPlayerName);
        Settings::isPrivateRoom = c.privateRoom;
        table->pIndex = 1;
        table->scrollingTextures[0]->FindOpponent();
        net::ParamObject match;
        match.PutInt("count", 1);
        match.PutUtfString("p0name", "Maya");
        match.PutInt("p0id", 2);
        match.PutUtfString("mainPlayerName", c.mainPlayerName);
        match.PutInt("playerIndex", 2);
        receive("match", match);
        EXPECT_EQ(table->pIndex, c.pIndexAfter);
        EXPECT_FALSE(table->scrollingTextures[0]->canScroll);
        EXPECT_EQ(table->scrollingTextures[0]->name, "Maya");
        EXPECT_TRUE(table->scrollingTextures[1]->canScroll);
    }
}

TEST_F(SeatingTest, SoloGoHomeLoadsTheMenu)
{
    loadSolo();
    table->GoHome();
    frames(1);
    EXPECT_EQ(engine().activeSceneName(), scenes::menuScene);
    EXPECT_EQ(CallbreakController::instance, nullptr);
}

TEST_F(SeatingTest, GoHomeShowsALoadedInterstitialAndLoadsTheMenuUnderIt)
{
    testing::HeldAds held;
    ads = &held;
    loadSolo();
    EXPECT_GE(held.requests, 1); // when the table starts
    table->GoHome();
    EXPECT_EQ(held.shown, 1);
    frames(1);
    EXPECT_EQ(engine().activeSceneName(), scenes::menuScene);
    // The advertisement closes after the table has gone: nothing to do.
    ASSERT_TRUE(held.close);
    held.close();
    frames(1);
    EXPECT_EQ(engine().activeSceneName(), scenes::menuScene);
}

} // namespace
} // namespace Callbreak
