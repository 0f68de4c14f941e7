// Whole online quick matches: the menu's online controller seats the player
// at table 0 of a real callbreak-server on loopback, the table scene takes
// the connection over and the player robot plays the match to its end
// against the server's computer players; once with the connection cut in
// round 2 and rebuilt through the connection-lost panel's rejoin.
#include "online/OnlineFixture.h"

#include "base/Log.h"
#include "engine/headless/HeadlessBackend.h"
#include "rules/MatchAds.h"
#include "scenes/GamePlay.h"
#include "scenes/TableRobot.h"
#include "table/CallbreakController.h"

#include <cstdio>

namespace Callbreak::testing {
namespace {

class OnlineMatchTest : public OnlineFixture {
protected:
    engine::headless::HeadlessBackend drawing; // its fonts draw the art
    scenes::SceneAssets assets = scenes::makeAssets(drawing.fonts());
    NoAds noAds;
    base::CaptureLogSink log;
    base::ScopedLogSink scopedLog{&log};
    std::FILE* rounds = std::tmpfile();

    void SetUp() override
    {
        // Quick computer players and short pauses: the table's own clock
        // runs far ahead of the server's real time between frames.
        callbreakroom::CallbreakSettings fast;
        fast.fillWait = std::chrono::milliseconds(50);
        fast.computerThink = std::chrono::milliseconds(5);
        fast.trickPause = std::chrono::milliseconds(150);
        fast.roundPause = std::chrono::milliseconds(400);
        fast.tableWait = std::chrono::milliseconds(2000);
        startServer({}, {}, {}, fast);
        tableSetup = [this](engine::Node& root) {
            scenes::Services services;
            services.account = &account;
            services.ads = &noAds;
            scenes::buildGamePlay(root, assets, services);
        };
        signInPlayer(300, "Robot");
        loadMenu();
        frames(1);
    }
    void TearDown() override
    {
        std::fclose(rounds);
        OnlineFixture::TearDown();
    }

    // Plays frames of fake time with real time for the network between
    // them until `done`; false after a generous bound.
    bool playUntil(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(240);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            clock.tick();
            engine.step();
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return true;
    }
    int roundLines()
    {
        std::fflush(rounds);
        std::rewind(rounds);
        int lines = 0;
        char line[512];
        while (std::fgets(line, sizeof line, rounds) != nullptr)
            lines += std::string_view(line).rfind("round ", 0) == 0 ? 1 : 0;
        return lines;
    }
    bool logged(const std::string& line) { return log.contains(line); }
};

TEST_F(OnlineMatchTest, AQuickMatchIsPlayedToItsEndAndCreditsTheProfile)
{
    scenes::TableRobot robot(engine, {.capture = {}, .screenshotDir = {}, .out = rounds, .dropAtTrick = {}});
    login().OnLoginButtonClick(0);
    ASSERT_TRUE(playUntil([&] { return robot.finished(); }))
        << robot.roundsSeen() << " rounds seen";
    EXPECT_EQ(roundLines(), 5);
    EXPECT_EQ(robot.roundsSeen(), 5);
    EXPECT_EQ(account.profile.gamesPlayed, 1);
    // The fee went before the table; a win's reward may have come back.
    EXPECT_TRUE(account.profile.chips == 50 || account.profile.chips == 1050) << account.profile.chips;
    EXPECT_EQ(engine.activeSceneName(), LoginController::menuScene);
}

TEST_F(OnlineMatchTest, ACutConnectionIsRebuiltThroughTheRejoinButtonAndTheMatchGoesOn)
{
    scenes::TableRobot robot(engine, {.capture = {}, .screenshotDir = {}, .out = rounds, .dropAtTrick = {}});
    login().OnLoginButtonClick(0);
    // Round 2, a few tricks in: the connection drops without a farewell.
    ASSERT_TRUE(playUntil([&] {
        auto* table = CallbreakController::instance;
        return table != nullptr && table->currentRound == 2 && table->currentCardsCount == 9 && table->isConnected;
    }));
    CallbreakController& table = *CallbreakController::instance;
    table.KillConnection();
    ASSERT_TRUE(playUntil([&] { return table.connectionLostPanel->activeSelf(); }));
    EXPECT_FALSE(table.isConnected);
    EXPECT_TRUE(table.rejoinBtn->activeSelf());
    EXPECT_TRUE(table.quitBtn->activeSelf());
    table.rejoinBtn->button->onClick.invoke();
    ASSERT_TRUE(playUntil([&] { return table.isConnected; }));
    EXPECT_TRUE(logged("Join last room"));
    EXPECT_FALSE(table.connectionLostPanel->activeSelf());
    EXPECT_EQ(ConnectionHolder::Connection(engine), table.connection);

    ASSERT_TRUE(playUntil([&] { return robot.finished(); }))
        << robot.roundsSeen() << " rounds seen";
    EXPECT_EQ(roundLines(), 5);
}

TEST_F(OnlineMatchTest, FriendsMeetInAPrivateRoomAndItsOwnerStartsTheirMatch)
{
    account.profile.chips = 40;
    login().OnRoomCreateClick();
    ASSERT_TRUE(playUntil([&] { return Settings::isPrivateRoom && !textOf("RoomCode").empty(); }));
    const std::int32_t code = std::stoi(textOf("RoomCode"));
    ASSERT_TRUE(playUntil([&] { return seat(0).activeSelf(); }));
    EXPECT_EQ(seatName(0), "Robot");
    EXPECT_TRUE(widget("StartButton").activeSelf()) << "the creator owns the room";

    auto friendPlayer = otherPlayer();
    friendPlayer->client.JoinRoom(code);
    ASSERT_TRUE(friendPlayer->waitFor(net::EventKind::RoomJoin));
    net::ParamObject entered;
    entered.PutUtfString("enteredPlayerUserName", "Asha");
    entered.PutUtfString("enteredPlayerAvatarUrl", "");
    entered.PutInt("enteredPlayerAvatarId", 4);
    friendPlayer->client.SendExtensionRequest("privateRoomJoinHandler", entered);
    ASSERT_TRUE(playUntil([&] { return seat(1).activeSelf(); }));
    EXPECT_EQ(seatName(1), "Asha");
    EXPECT_EQ(textOf("JoinedLog"), "Robot just joined...\nAsha just joined...\n");

    // The owner may not start before the friend is ready.
    login().privatePlayerReady();
    ASSERT_TRUE(playUntil([&] { return readyMarkShown(0); }));
    EXPECT_FALSE(widget("ReadyButton").button->interactable);
    login().startPrivateGame();
    const Alert refused{"ALERT!!!!", "Can't start the game, some players in the room are not ready.", true};
    ASSERT_TRUE(playUntil([&] { return menu.last() != nullptr && *menu.last() == refused; }));

    net::ParamObject ready;
    ready.PutUtfString("name", "Asha");
    ready.PutUtfString("url", "");
    ready.PutInt("avatarId", 4);
    friendPlayer->client.SendExtensionRequest("privatePlayerReady", ready);
    ASSERT_TRUE(playUntil([&] { return readyMarkShown(1); }));
    login().startPrivateGame();
    ASSERT_TRUE(playUntil([&] { return inTable() && CallbreakController::instance != nullptr; }));
    EXPECT_EQ(account.savedChips, std::vector<int>{40});
    CallbreakController& table = *CallbreakController::instance;
    EXPECT_EQ(table.matchMakingText->text->text, "SETTING UP YOUR PRIVATE ROOM ........");

    // The friend's table says "ready" too; the match starts for both.
    friendPlayer->client.SendExtensionRequest("ready", ready);
    ASSERT_TRUE(playUntil([&] { return !table.waitingPanel->activeSelf(); }));
    EXPECT_EQ(table.pIndex, 1);
    EXPECT_EQ(table.players.at(0).name, "Robot");
    EXPECT_EQ(table.players.at(1).name, "Asha");
}

} // namespace
} // namespace Callbreak::testing
