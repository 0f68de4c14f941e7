// The snap-scrolling list: snap positions and bands, the glide after
// release, the rescaling and the buttons made pressable again.
#include "EngineFixture.h"

#include "menu/ScrollSnaping.h"

namespace Callbreak::testing {
namespace {

class ScrollSnapingTest : public engine::testing::EngineFixture {
protected:
    // Builds five items of 200 units in a 400-unit viewport. The content is 1000 wide, so the
    // scroll position has somewhere to move between 0 and 1.
    void SetUp() override
    {
        loadSceneWith([this](engine::Node& root) {
            engine::Node& viewport = root.addChild("List");
            viewport.size = {400, 100};
            auto& scroll = viewport.addScrollList();
            engine::Node& content = viewport.addChild("Content");
            content.size = {1000, 100};
            scroll.content = content;
            for (int i = 0; i < 5; ++i) {
                engine::Node& item = content.addChild("Item" + std::to_string(i));
                item.size = {200, 100};
                item.addButton();
            }
            snapping = &content.addController<ScrollSnaping>();
            snapping->scrollbar = viewport;
            list = &viewport;
        });
        // The first test reads the snap positions straight after set-up, so they have to be worked
        // out by the end of this frame.
        frames(1);
    }
    // Sets the position as a touch would leave it.
    void touchAt(float value)
    {
        // The value is set between press and release, each with a frame of its own, so the glide
        // starts from that value when the pointer goes up.
        engine.pushInput({engine::InputEvent::Type::PointerDown, {900, 500}});
        frames(1);
        list->scrollList->setScrollbarValue(value);
        frames(1);
        engine.pushInput({engine::InputEvent::Type::PointerUp, {900, 500}});
        frames(1);
    }
    float value() const { return list->scrollList->scrollbarValue(); }
    // Content is the viewport's only child, so child(0) leads to the items in the order they were
    // added.
    engine::Node& item(int i) { return list->child(0).child(static_cast<std::size_t>(i)); }

    ScrollSnaping* snapping = nullptr;
    engine::Node* list = nullptr;
};

TEST_F(ScrollSnapingTest, FiveItemsSnapAtQuartersWithBandsOfAnEighth)
{
    // Five items leave four gaps, so the spacing is 1 / 4 = 0.25 and each band reaches 0.125 to
    // either side.
    EXPECT_EQ(snapping->pos, (std::vector<float>{0, 0.25f, 0.5f, 0.75f, 1}));
    EXPECT_FLOAT_EQ(snapping->distance, 0.25f);
    EXPECT_FLOAT_EQ(snapping->halfDistance, 0.125f);
}

TEST_F(ScrollSnapingTest, AReleaseGlidesToTheNearestItemAndEnlargesIt)
{
    // 0.3 lies between 0.125 and 0.375, the band around item 1 at 0.25.
    touchAt(0.3f);
    EXPECT_FLOAT_EQ(snapping->scrollpos, 0.3f);
    frames(120);
    EXPECT_NEAR(value(), 0.25f, 1e-3);
    EXPECT_NEAR(item(1).localScale.x, 1, 1e-3);
    for (int other : {0, 2, 3, 4})
        EXPECT_NEAR(item(other).localScale.x, 0.8f, 1e-3) << other;
}

TEST_F(ScrollSnapingTest, APositionOnABorderMatchesNoItem)
{
    // 0.375 is both 0.25 + 0.125 and 0.5 - 0.125, and a float holds it exactly. Both bands leave
    // out their border, so neither neighbour pulls the list and no scale changes.
    touchAt(0.375f);
    std::vector<float> scales;
    for (int i = 0; i < 5; ++i)
        scales.push_back(item(i).localScale.x);
    frames(30);
    EXPECT_FLOAT_EQ(value(), 0.375f);
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(item(i).localScale.x, scales[static_cast<std::size_t>(i)]) << i;
}

TEST_F(ScrollSnapingTest, ShowingTheListAgainMakesEveryItemPressable)
{
    item(2).button->interactable = false;
    list->setActive(false);
    frames(1);
    list->setActive(true);
    // No frame runs after the list is shown, so the buttons must be switched on within setActive
    // itself.
    EXPECT_TRUE(item(2).button->interactable);
}

} // namespace
} // namespace Callbreak::testing
