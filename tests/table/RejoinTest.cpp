// The table rebuilt from a "rejoin" answer: in the same round, after a round
// change and with a trick half played; and what a lost connection does.
#include "TableScene.h"

#include <algorithm>
#include <numeric>

namespace Callbreak::testing {
namespace {

// Seven hearts and six diamonds; the 2 of diamonds (13) is the opponents'.
const std::vector<int> firstHand{0, 1, 2, 3, 4, 5, 6, 14, 15, 16, 17, 18, 19};

class RejoinTest : public TableScene {
protected:
    void SetUp() override
    {
        loadOnline();
        // Seated as player 1 of four, with the first hand dealt and bid.
        seatOnline(1);
        deal(firstHand);
        table->isBid = false;
        table->betPanel->setActive(false);
    }

    static net::ParamObject rejoin(int round, std::vector<int> held, std::vector<int> dealt)
    {
        net::ParamObject answer;
        answer.PutInt("round", round);
        answer.PutInt("turn", 2);
        for (int i = 0; i < 4; ++i) {
            answer.PutInt("pc" + std::to_string(i), i); // tricks taken
            answer.PutInt("pt" + std::to_string(i), 2); // bids
        }
        answer.PutIntArray("cards", held);
        answer.PutIntArray("cardsRecieved", dealt);
        answer.PutFloatArray("scores", {2.1f, -2, 3, 1});
        answer.PutFloatArray("tscores", {2.1f, -2, 3, 1});
        return answer;
    }
    // The card ids of the hand's shown widgets.
    std::vector<int> shownCards()
    {
        std::vector<int> ids;
        for (std::size_t j = 0; j < table->handWidgets.size(); ++j)
            if (table->handWidgets[j]->activeSelf())
                ids.push_back(table->currentPlayerCards[j].index);
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    int backsShown(int seat)
    {
        const auto& backs = table->playerTranforms[static_cast<std::size_t>(seat)].cardBacks;
        return static_cast<int>(std::count_if(backs.begin(), backs.end(), [](engine::Node* b) { return b->activeSelf(); }));
    }
};

TEST_F(RejoinTest, InTheSameRoundTheHandKeepsItsCardsAndHidesThePlayedOnes)
{
    std::vector<int> held(firstHand.begin() + 2, firstHand.end()); // 0 and 1 were played
    table->RejoinMatch(rejoin(1, held, firstHand));
    EXPECT_TRUE(table->isConnected);
    EXPECT_EQ(shownCards(), held);
    EXPECT_EQ(table->currentCardsCount, 11);
    for (int seat = 1; seat < 4; ++seat)
        EXPECT_EQ(backsShown(seat), 11) << seat;
    EXPECT_EQ(table->roundTxt->text->text, "1/5");
    EXPECT_EQ(engine().findObject("Scorecard/R1C0")->text->text, "") << "no score update in the same round";
    EXPECT_FALSE(table->scorePanel->activeSelf());
    EXPECT_FALSE(table->statusPanel->activeSelf());
    // Player id 3 (seat 2) took 2 of its 2: green; player 1 took 0 of 2: red.
    EXPECT_EQ(table->playerTranforms[2].bidTxt->text->text, "2/2");
    EXPECT_EQ(table->playerTranforms[2].bidBadge->image->color, table->positiveGreen);
    EXPECT_EQ(table->playerTranforms[0].bidBadge->image->color, table->negativeRed);
    EXPECT_EQ(table->currentTurnPlayerId, 2);
}

TEST_F(RejoinTest, AfterARoundChangeTheScoresFillAndTheHandIsDealtAgain)
{
    std::vector<int> dealt(13);
    std::iota(dealt.begin(), dealt.end(), 26); // all the clubs
    std::vector<int> held(dealt.begin() + 1, dealt.end());
    table->RejoinMatch(rejoin(2, held, dealt));
    EXPECT_EQ(shownCards(), held);
    EXPECT_EQ(table->currentRound, 2);
    EXPECT_EQ(table->roundTxt->text->text, "2/5");
    EXPECT_EQ(engine().findObject("Scorecard/R1C0")->text->text, "2.1");
    EXPECT_FALSE(table->scorePanel->activeSelf()) << "the scorecard is hidden once the rejoin is handled";
    for (int seat = 1; seat < 4; ++seat)
        EXPECT_EQ(backsShown(seat), 12) << seat;
}

TEST_F(RejoinTest, AHalfPlayedTrickIsForgottenSoEveryCardIsPlayableOnTheTurn)
{
    table->isConnected = true;
    table->MoveReceived(13, 2); // the 2 of diamonds is led
    table->StartTimer(1);
    EXPECT_EQ(enabledWidgets().size(), 6u) << "only the diamonds follow suit";
    table->RejoinMatch(rejoin(1, firstHand, firstHand));
    EXPECT_TRUE(table->currentCards.empty());
    table->StartTimer(1);
    EXPECT_EQ(enabledWidgets().size(), 13u);
}

TEST_F(RejoinTest, ALostConnectionOffersRejoinOrQuitAndAKickLeavesForTheMenu)
{
    for (const char* reason : {"unknown", "idle", "kick"}) {
        SCOPED_TRACE(reason);
        table->isConnected = true;
        table->connectionLostPanel->setActive(false);
        net::Event lost{};
        lost.kind = net::EventKind::ConnectionLost;
        lost.params.PutUtfString("reason", reason);
        const bool kick = std::string(reason) == "kick";
        // Outside a frame the menu loads at once, and the table goes with
        // its scene.
        table->OnConnectionLost(lost);
        EXPECT_EQ(engine().activeSceneName(), kick ? "Login" : "GamePlay");
        if (kick)
            break;
        EXPECT_FALSE(table->isConnected);
        EXPECT_TRUE(table->connectionLostPanel->activeSelf());
        EXPECT_TRUE(table->rejoinBtn->activeSelf());
        EXPECT_TRUE(table->quitBtn->activeSelf());
    }
}

} // namespace
} // namespace Callbreak::testing
