// The table's small widgets: the fan layout over a row of cards and the
// matchmaking slots slowing to a stop.
#include "../engine/EngineFixture.h"
#include "TableScene.h"
#include "table/OrganiseCards.h"
#include "table/ScrollingTexture.h"

#include <gtest/gtest.h>

#include <vector>

namespace Callbreak {
namespace {

class OrganiseCardsTest : public engine::testing::EngineFixture {};

struct FanPlace {
    int child;
    float x, y, turn;
};

TEST_F(OrganiseCardsTest, TwelveCardsFanOutFromChildFiveRightThenLeft)
{
    OrganiseCards* fan = nullptr;
    loadSceneWith([&fan](engine::Node& root) {
        engine::Node& row = root.addChild("Fan");
        for (int k = 0; k < 12; ++k)
            row.addChild("Card" + std::to_string(k));
        fan = &row.addController<OrganiseCards>();
    });
    frames(1); // the layout starts: 13 cards drawn, the fan laid out
    ASSERT_NE(fan, nullptr);
    EXPECT_EQ(fan->randomCardNumber.size(), 13u);

    // In the order the walk places them: the middle, then right and left.
    const std::vector<FanPlace> places{
        {5, 0, 25, 0},         {6, 137.5f, 25, -0.5f}, {4, -137.5f, 25, 0.5f}, {7, 275, 20, -1},
        {3, -275, 20, 1},      {8, 412.5f, 15, -1.5f}, {2, -412.5f, 15, 1.5f}, {9, 550, 10, -2},
        {1, -550, 10, 2},      {10, 687.5f, 5, -2.5f}, {0, -687.5f, 5, 2.5f},  {11, 825, 0, -3},
    };
    engine::Node& row = *engine.findObject("Fan");
    for (const FanPlace& place : places) {
        const engine::Node& card = row.child(static_cast<std::size_t>(place.child));
        EXPECT_FLOAT_EQ(card.localPosition.x, place.x) << "child " << place.child;
        EXPECT_FLOAT_EQ(card.localPosition.y, place.y) << "child " << place.child;
        EXPECT_FLOAT_EQ(card.localEulerAngles.z, place.turn) << "child " << place.child;
    }
    // The working values are back at rest, so a second layout is the same.
    EXPECT_FLOAT_EQ(fan->x, OrganiseCards::restX);
    EXPECT_FLOAT_EQ(fan->y, OrganiseCards::restY);
    EXPECT_FLOAT_EQ(fan->z, OrganiseCards::restZ);
    EXPECT_EQ(fan->besideCard, 0);
    EXPECT_EQ(fan->iteration, 0);
    row.child(0).localPosition = {};
    fan->SetCardRotationNposition();
    EXPECT_FLOAT_EQ(row.child(0).localPosition.x, -687.5f);
}

class MatchmakingSlotTest : public testing::TableScene {};

TEST_F(MatchmakingSlotTest, AStoppedSlotShowsItsOpponentAfterSpeedOverPointThreeSeconds)
{
    loadOnline();
    // Each slot's speed when the opponent is found, and the seconds it
    // then takes to stop.
    const std::vector<float> speeds{1.2f, 0.8f, 1.0f, 0.9f};
    for (std::size_t k = 0; k < 4; ++k)
        table->scrollingTextures[k]->moveSpeed = speeds[k];
    net::ParamObject match;
    match.PutInt("count", 4);
    for (int i = 0; i < 4; ++i) {
        match.PutUtfString("p" + std::to_string(i) + "name", names[static_cast<std::size_t>(i)]);
        match.PutInt("p" + std::to_string(i) + "id", i + 2);
    }
    receive("match", match);

    const double frame = 1.0 / 60;
    double elapsed = 0;
    std::vector<double> shownAt(4, -1);
    while (elapsed < 5) {
        frames(1);
        elapsed += frame;
        for (std::size_t k = 0; k < 4; ++k)
            if (shownAt[k] < 0 && table->scrollingTextures[k]->complete)
                shownAt[k] = elapsed;
    }
    for (std::size_t k = 0; k < 4; ++k) {
        const ScrollingTexture& slot = *table->scrollingTextures[k];
        EXPECT_NEAR(shownAt[k], speeds[k] / ScrollingTexture::slowDown, 2 * frame) << "slot " << k;
        EXPECT_EQ(slot.nameTxt->text->text, names[k]);
        EXPECT_TRUE(slot.opponentImg->activeSelf());
        EXPECT_FALSE(slot.img->activeSelf());
        EXPECT_EQ(slot.opponentImg->image->sprite, table->avatarSprites[k + 2]);
    }
}

} // namespace
} // namespace Callbreak
