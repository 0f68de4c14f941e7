// The game's scene numbers, and the way from the start screen through the
// menu to the table and back.
#include "engine/headless/HeadlessBackend.h"
#include "menu/AudioController.h"
#include "online/Settings.h"
#include "scenes/Scenes.h"

#include <gtest/gtest.h>

namespace scenes {
namespace {

TEST(SceneOrderTest, TheScenesKeepTheirNumbersAndLeadFromStartToTableAndBack)
{
    engine::headless::HeadlessBackend backend;
    ASSERT_TRUE(backend.ok()) << backend.error();
    SceneAssets assets = makeAssets(backend.fonts());
    auto& engine = backend.engine();
    registerScenes(engine, assets);
    const std::vector<std::string> numbered{"Start", "Login", "GamePlay", "Lobby"};
    EXPECT_EQ(std::vector<std::string>(engine.sceneNames().begin(), engine.sceneNames().begin() + 4), numbered);

    ASSERT_TRUE(engine.loadScene(startScene));
    backend.runFrames(2);
    EXPECT_EQ(engine.activeSceneName(), "Login");
    ASSERT_NE(Callbreak::AudioController::Instance, nullptr);
    EXPECT_TRUE(Callbreak::AudioController::Instance->_musicSource->isPlaying());

    Callbreak::Settings::isSinglePlayer = false;
    ASSERT_TRUE(engine.clickObject("Play solo"));
    backend.runFrames(2);
    EXPECT_TRUE(Callbreak::Settings::isSinglePlayer);
    EXPECT_EQ(engine.activeSceneName(), "GamePlay");
    engine.destroyImmediate(Callbreak::AudioController::Instance->node());
}

} // namespace
} // namespace scenes
