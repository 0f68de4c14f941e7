// The picture and label builders: where they place the new child and what
// its part shows.
#include "engine/WidgetBuilders.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// Calls the builders on a bare node, with no engine running, and checks the child's place, its
// size and that it gets only the part it needs.
TEST(WidgetBuildersTest, APictureIsAPlacedChildShowingItsSprite)
{
    Node root;
    auto sprite = std::make_shared<Sprite>();
    Node& made = picture(root, "Chip", sprite, {90, 60}, {-150, 20});
    // Comparing addresses shows that the builder returns the child in the tree itself, not a copy,
    // so callers may go on changing it.
    ASSERT_EQ(root.find("Chip"), &made);
    EXPECT_EQ(made.size.x, 90);
    EXPECT_EQ(made.size.y, 60);
    EXPECT_EQ(made.localPosition.x, -150);
    EXPECT_EQ(made.localPosition.y, 20);
    EXPECT_EQ(made.localPosition.z, 0);
    ASSERT_TRUE(made.image);
    EXPECT_EQ(made.image->sprite, sprite);
    EXPECT_FALSE(made.text);
}

TEST(WidgetBuildersTest, ALabelIsAPlacedChildShowingItsText)
{
    Node root;
    Node& sized = label(root, "Amount", "500 Coins", 48, {60, 20}, {360, 70});
    ASSERT_TRUE(sized.text);
    EXPECT_EQ(sized.text->text, "500 Coins");
    EXPECT_EQ(sized.text->fontSize, 48);
    EXPECT_EQ(sized.size.x, 360);
    EXPECT_EQ(sized.size.y, 70);
    EXPECT_EQ(sized.localPosition.x, 60);
    EXPECT_EQ(sized.localPosition.y, 20);
    EXPECT_FALSE(sized.image);

    // Without a size argument a label is 600 by 60, and an empty text is accepted.
    Node& line = label(root, "Line", "", 30, {0, 0});
    EXPECT_EQ(line.size.x, 600);
    EXPECT_EQ(line.size.y, 60);
}

} // namespace
} // namespace engine
