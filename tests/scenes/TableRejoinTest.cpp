// The table rebuilt from a "rejoin" answer, on the GamePlay scene: in the
// same round, after a round change, and with a trick half played.
#include "engine/EngineFixture.h"

#include "engine/headless/HeadlessBackend.h"
#include "online/Settings.h"
#include "rules/MatchAds.h"
#include "scenes/GamePlay.h"
#include "scenes/GuestAccount.h"
#include "table/CallbreakController.h"

#include <numeric>

namespace Callbreak {
namespace {

// Seven hearts and six diamonds; the 2 of diamonds (13) is the opponents'.
const std::vector<int> firstHand{0, 1, 2, 3, 4, 5, 6, 14, 15, 16, 17, 18, 19};

// Drives the table controller of a built GamePlay scene by direct calls, with no server behind it.
// SetUp leaves it in round 1 with firstHand dealt. A test then passes RejoinMatch an answer made
// by rejoin(), or OnConnectionLost an event, and reads the result from the controller's fields and
// from the widgets through shownCards, backsShown and playableCards. Player ids run from 1 but
// seats from 0, so player 1 sits at seat 0.
class TableRejoinTest : public engine::testing::EngineFixture {
protected:
    // Must stay above assets, whose initialiser asks it for fonts: members are constructed in
    // declaration order.
    engine::headless::HeadlessBackend drawing;
    scenes::SceneAssets assets = scenes::makeAssets(drawing.fonts());
    scenes::GuestAccount account;
    NoAds noAds;

    void SetUp() override
    {
        // These settings are static and outlive a test, so they are set before the scene is built
        // instead of being inherited from whichever test ran earlier.
        Settings::isSinglePlayer = false;
        Settings::roomType = 0;
        loadSceneWith([this](engine::Node& root) {
            scenes::Services services;
            services.account = &account;
            services.ads = &noAds;
            scenes::buildGamePlay(root, assets, services);
        }, "GamePlay");
        frames(1);
        // Seated as player 1 of four, with the first hand dealt.
        table().pIndex = 1;
        // Keys p0 to p3 carry the ids 1 to 4, so "p0" describes player 1, the one the tests play
        // as.
        net::ParamObject seating;
        for (int i = 0; i < 4; ++i) {
            net::ParamObject player;
            player.PutInt("id", i + 1);
            player.PutUtfString("name", "P" + std::to_string(i + 1));
            seating.PutParamObject("p" + std::to_string(i), player);
        }
        seating.PutInt("turnId", 0);
        table().MatchReady(seating);
        table().StartGame();
        net::ParamObject dealt;
        dealt.PutIntArray("cards", firstHand);
        table().CardsReceived(dealt);
        // No bid is placed here, so the bidding state and its panel are switched off by hand to
        // leave the hand as it is during play.
        table().isBid = false;
        table().betPanel->setActive(false);
    }
    // Dereferenced without a check: usable once SetUp has built the scene, and only until another
    // scene replaces it.
    CallbreakController& table() { return *CallbreakController::instance; }

    // Builds the answer for player 2's turn: `dealt` is the full hand of the round, `held` the
    // part not yet played. Seat i has taken i tricks against a bid of 2, so seats 0 and 1 are
    // below their bid, seat 2 meets it and seat 3 is over.
    static net::ParamObject rejoin(int round, std::vector<int> held, std::vector<int> dealt)
    {
        net::ParamObject answer;
        answer.PutInt("round", round);
        answer.PutInt("turn", 2);
        for (int i = 0; i < 4; ++i) {
            answer.PutInt("pc" + std::to_string(i), i);     // tricks taken
            answer.PutInt("pt" + std::to_string(i), 2);     // bids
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
        // Widget j shows currentPlayerCards[j], so the two are read by the same index. Sorting
        // makes the result independent of the display order; expected lists must therefore be
        // ascending.
        std::vector<int> ids;
        for (std::size_t j = 0; j < table().handWidgets.size(); ++j)
            if (table().handWidgets[j]->activeSelf())
                ids.push_back(table().currentPlayerCards[j].index);
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    int backsShown(int seat)
    {
        const auto& backs = table().playerTranforms[static_cast<std::size_t>(seat)].cardBacks;
        return static_cast<int>(std::count_if(backs.begin(), backs.end(), [](engine::Node* b) { return b->activeSelf(); }));
    }
    int playableCards()
    {
        // A hidden widget can still have an interactable button, so both conditions are needed to
        // leave out played cards.
        int count = 0;
        for (engine::Node* widget : table().handWidgets)
            count += widget->activeSelf() && widget->button->interactable ? 1 : 0;
        return count;
    }
};

TEST_F(TableRejoinTest, InTheSameRoundTheHandKeepsItsCardsAndHidesThePlayedOnes)
{
    std::vector<int> held(firstHand.begin() + 2, firstHand.end()); // 0 and 1 were played
    table().RejoinMatch(rejoin(1, held, firstHand));
    EXPECT_TRUE(table().isConnected);
    EXPECT_EQ(shownCards(), held);
    EXPECT_EQ(table().currentCardsCount, 11);
    // Opponents' hands are shown as backs, and they shrink with the player's own: 13 dealt less 2
    // played leaves 11.
    for (int seat = 1; seat < 4; ++seat)
        EXPECT_EQ(backsShown(seat), 11) << seat;
    EXPECT_EQ(table().roundTxt->text->text, "1/5");
    EXPECT_EQ(engine.findObject("Scorecard/R1C0")->text->text, "") << "no score update in the same round";
    EXPECT_FALSE(table().scorePanel->activeSelf());
    EXPECT_FALSE(table().statusPanel->activeSelf());
    // Player id 3 (seat 2) took 2 of its 2: green; player 1 took 0 of 2: red.
    EXPECT_EQ(table().playerTranforms[2].bidTxt->text->text, "2/2");
    EXPECT_EQ(table().playerTranforms[2].bidBadge->image->color, table().positiveGreen);
    EXPECT_EQ(table().playerTranforms[0].bidBadge->image->color, table().negativeRed);
    EXPECT_EQ(table().currentTurnPlayerId, 2);
}

TEST_F(TableRejoinTest, AfterARoundChangeTheScoresFillAndTheHandIsDealtAgain)
{
    std::vector<int> dealt(13);
    // Ids 26 to 38 share no card with firstHand, so a hand left over from round 1 cannot pass.
    // Dropping the first leaves 27 to 38 held, 12 cards.
    std::iota(dealt.begin(), dealt.end(), 26); // all the clubs
    std::vector<int> held(dealt.begin() + 1, dealt.end());
    table().RejoinMatch(rejoin(2, held, dealt));
    EXPECT_EQ(shownCards(), held);
    EXPECT_EQ(table().currentRound, 2);
    EXPECT_EQ(table().roundTxt->text->text, "2/5");
    // Round 1 is now over, so its row takes the first entry of the scores, 2.1f; in the same-round
    // test this cell stays empty.
    EXPECT_EQ(engine.findObject("Scorecard/R1C0")->text->text, "2.1");
    EXPECT_FALSE(table().scorePanel->activeSelf()) << "the scorecard is hidden once the rejoin is handled";
    for (int seat = 1; seat < 4; ++seat)
        EXPECT_EQ(backsShown(seat), 12) << seat;
}

TEST_F(TableRejoinTest, AHalfPlayedTrickIsForgottenSoEveryCardIsPlayableOnTheTurn)
{
    table().isConnected = true;
    table().MoveReceived(13, 2); // the 2 of diamonds is led
    // Player 1's turn decides which buttons can be pressed: with a diamond led, that is 14 to 19.
    table().StartTimer(1);
    EXPECT_EQ(playableCards(), 6) << "only the diamonds follow suit";
    // Nothing has left the hand, so held and dealt are the same; only the led card must disappear.
    table().RejoinMatch(rejoin(1, firstHand, firstHand));
    EXPECT_TRUE(table().currentCards.empty());
    table().StartTimer(1);
    EXPECT_EQ(playableCards(), 13);
}

TEST_F(TableRejoinTest, ALostConnectionOffersRejoinOrQuitAndAKickLeavesForTheMenu)
{
    engine.registerScene("Login", [](engine::Node&) {});
    // "kick" has to come last, because it destroys the table that the other reasons go on using.
    for (const char* reason : {"unknown", "idle", "kick"}) {
        SCOPED_TRACE(reason);
        // Put back before each reason, so that the checks below see this event's effect and not
        // the previous one's.
        table().isConnected = true;
        table().connectionLostPanel->setActive(false);
        net::Event lost{};
        lost.kind = net::EventKind::ConnectionLost;
        lost.params.PutUtfString("reason", reason);
        const bool kick = std::string(reason) == "kick";
        // Outside a frame the menu loads at once, and the table goes with
        // its scene.
        table().OnConnectionLost(lost);
        EXPECT_EQ(engine.activeSceneName(), kick ? "Login" : "GamePlay");
        if (kick)
            break;
        EXPECT_FALSE(table().isConnected);
        EXPECT_TRUE(table().connectionLostPanel->activeSelf());
        EXPECT_TRUE(table().rejoinBtn->activeSelf());
        EXPECT_TRUE(table().quitBtn->activeSelf());
    }
}

} // namespace
} // namespace Callbreak
