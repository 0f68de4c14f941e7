// The game's scene numbers, and the way from the start screen through the
// menu to the table and back, as the robot walks it.
#include "MenuFixture.h"

#include "online/Settings.h"
#include "scenes/MenuRobot.h"
#include "scenes/TableRobot.h"

#include <cstdio>

namespace Callbreak::testing {
namespace {

class SceneOrderTest : public MenuFixture {};

TEST_F(SceneOrderTest, TheScenesKeepTheirNumbersAndLeadFromStartToTableAndBack)
{
    const std::vector<std::string> numbered{"Start", "Login", "GamePlay", "Lobby"};
    EXPECT_EQ(std::vector<std::string>(engine().sceneNames().begin(), engine().sceneNames().begin() + 4), numbered);

    enterMenu();
    ASSERT_NE(AudioController::Instance, nullptr);
    EXPECT_TRUE(AudioController::Instance->_musicSource->isPlaying());
    closeDailyReward();
    Settings::isSinglePlayer = false;
    press("MenuPanel/Solo");
    frames(1);
    EXPECT_TRUE(Settings::isSinglePlayer);
    EXPECT_EQ(engine().activeSceneName(), "GamePlay");
}

TEST_F(SceneOrderTest, TheRobotWalksTheMenuPlaysASoloMatchAndTheProfileIsStored)
{
    std::FILE* rounds = std::tmpfile();
    ASSERT_NE(rounds, nullptr);
    scenes::MenuRobot menuRobot(engine(), {}, "", {});
    scenes::TableRobot tableRobot(engine(), {.capture = {}, .screenshotDir = "", .out = rounds, .dropAtTrick = {}});
    ASSERT_TRUE(engine().loadScene(scenes::startScene));
    ASSERT_TRUE(waitFor([&] {
        frames(1);
        return tableRobot.finished() || engine().quitRequested();
    }));
    std::fclose(rounds);
    EXPECT_TRUE(menuRobot.finished()) << menuRobot.waitingFor();
    EXPECT_TRUE(tableRobot.finished());
    EXPECT_EQ(tableRobot.roundsSeen(), 5);

    // A new guest: the sign-up chips and the first day's reward, claimed now.
    auto stored = backend.storedProfile(user().userId);
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)["chips"], 10000 + 50);
    EXPECT_EQ((*stored)["CurrentDay"], 1);
    EXPECT_EQ((*stored)["isClaimed"], 1);
    EXPECT_NE((*stored)["PreviousDate"], "");
    // A solo match leaves the profile as it was.
    EXPECT_EQ((*stored)["gamesPlayed"], 0);
    EXPECT_EQ(backend.eventCount("Show_Leaderboard"), 1);
    EXPECT_EQ(backend.eventCount("Profile_Open"), 1);
}

} // namespace
} // namespace Callbreak::testing
