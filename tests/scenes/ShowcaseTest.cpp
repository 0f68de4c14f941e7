// The showcase scene builds, runs and renders headless, and its button
// answers a press.
#include "engine/headless/HeadlessBackend.h"
#include "scenes/Scenes.h"

#include <gtest/gtest.h>

namespace scenes {
namespace {

TEST(ShowcaseTest, RendersItsWidgetsAndAnswersAPress)
{
    engine::headless::HeadlessBackend backend;
    ASSERT_TRUE(backend.ok()) << backend.error();
    SceneAssets assets = makeAssets(backend.fonts());
    registerScenes(backend.engine(), assets);
    ASSERT_TRUE(backend.engine().loadScene("Showcase"));
    EXPECT_EQ(backend.runFrames(60), 60);

    auto& engine = backend.engine();
    EXPECT_EQ(engine.tweens().playingCount("Ready"), 1);
    engine::Node* ready = engine.findObject("Ready");
    ASSERT_NE(ready, nullptr);
    engine.click(ready->worldPosition());
    backend.runFrames(1);
    EXPECT_EQ(ready->child(0).text->text, "Ready 1");
    EXPECT_TRUE(ready->audioSource->isPlaying()); // the click
    backend.runFrames(6);
    EXPECT_FALSE(ready->audioSource->isPlaying());
    EXPECT_TRUE(engine.findObject("Controller")->audioSource->isPlaying()); // the music loop
    EXPECT_EQ(engine.findObject("Clock")->text->text, "Routine: 1 s");

    // The loose card dragged onto the drop zone moves into it.
    engine::Node* loose = engine.findObject("Loose");
    engine::Node* zone = engine.findObject("DropZone");
    engine.pushInput({engine::InputEvent::Type::PointerDown, loose->worldPosition()});
    engine.pushInput({engine::InputEvent::Type::PointerMove, {0, -300}});
    engine.pushInput({engine::InputEvent::Type::PointerMove, zone->worldPosition()});
    engine.pushInput({engine::InputEvent::Type::PointerUp, zone->worldPosition()});
    backend.runFrames(1);
    EXPECT_EQ(loose->parent(), zone);
    // Dragged again out of the zone, it follows the pointer still.
    engine::Vec2 target{-300, -400};
    engine.pushInput({engine::InputEvent::Type::PointerDown, loose->worldPosition()});
    engine.pushInput({engine::InputEvent::Type::PointerMove, {-100, -400}});
    engine.pushInput({engine::InputEvent::Type::PointerMove, target});
    backend.runFrames(1);
    EXPECT_NEAR(loose->worldPosition().x, target.x, 1e-3);
    EXPECT_NEAR(loose->worldPosition().y, target.y, 1e-3);
    engine.pushInput({engine::InputEvent::Type::PointerUp, target});
    backend.runFrames(1);
    EXPECT_EQ(engine.findObject("Title")->text->color, engine::Color::white());

    backend.draw();
    // The felt fills the background; a card of the hand is white paper.
    std::uint32_t felt = backend.pixelAt({0, 20});
    EXPECT_GT(felt >> 16 & 255, felt >> 24);
    engine::Node* card = engine.findObject("Card6");
    std::uint32_t paper = backend.pixelAt(card->localToWorld({0, 80}));
    EXPECT_GT(paper >> 24, 230u);
}

} // namespace
} // namespace scenes
