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

} // namespace
} // namespace Callbreak
