// Setting widget state through scene links that may be unset.
#include "engine/WidgetSetters.h"

#include "engine/Node.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// Sets visibility and text through node links, first on a live node, then on links whose node or
// text part is absent, where the setters must do nothing.
TEST(WidgetSettersTest, ReachTheLinkedNodesParts)
{
    Node root;
    Node& label = root.addChild("label");
    label.addText().text = "old";
    NodeRef link(label);
    setShown(link, false);
    setText(link, "new");
    EXPECT_FALSE(label.activeSelf());
    EXPECT_EQ(label.text->text, "new");
    setShown(link, true);
    EXPECT_TRUE(label.activeSelf());
}

TEST(WidgetSettersTest, DoNothingWithoutANodeOrPart)
{
    Node root;
    Node& plain = root.addChild("plain");
    setText(NodeRef(plain), "ignored");
    EXPECT_FALSE(plain.text);

    NodeRef gone(root.addChild("gone"));
    // Index 1 is "gone", since "plain" was added first. The link now outlives its node.
    root.destroyChild(1);
    setShown(gone, true);
    setText(gone, "ignored");
    setShown(NodeRef(), true);
    setText(NodeRef(), "ignored");
    // Only "plain" is left: no setter call brought a node back.
    EXPECT_EQ(root.childCount(), 1u);
}

} // namespace
} // namespace engine
