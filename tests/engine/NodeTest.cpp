// The node tree: hierarchy, activity, transforms, layouts.
#include "EngineFixture.h"

#include "engine/Node.h"

namespace engine::testing {
namespace {

TEST(NodeTest, ActiveInHierarchyNeedsEveryAncestorActive)
{
    Node root("root");
    Node& panel = root.addChild("panel");
    Node& button = panel.addChild("button");
    EXPECT_TRUE(button.activeInHierarchy());
    panel.setActive(false);
    // Switching off a parent leaves the child's own flag alone, so the child comes back by itself
    // when the parent is switched on again.
    EXPECT_TRUE(button.activeSelf());
    EXPECT_FALSE(button.activeInHierarchy());
    panel.setActive(true);
    button.setActive(false);
    EXPECT_FALSE(button.activeInHierarchy());
    // Activity passes down the tree only: a child that is off does not affect its parent.
    EXPECT_TRUE(panel.activeInHierarchy());
}

TEST(NodeTest, SetParentMovesANodeAndRefusesCycles)
{
    Node root("root");
    Node& hand = root.addChild("hand");
    Node& zone = root.addChild("zone");
    Node& card = hand.addChild("card");
    // The node itself moves, it is not copied, so references to the card stay valid.
    ASSERT_TRUE(card.setParent(zone));
    EXPECT_EQ(card.parent(), &zone);
    EXPECT_EQ(hand.childCount(), 0u);
    EXPECT_EQ(&zone.child(0), &card);
    // The card is now inside the zone, so this move would close a loop. A refused move returns
    // false and leaves the tree as it was.
    EXPECT_FALSE(zone.setParent(card));
    EXPECT_FALSE(zone.setParent(zone));
    EXPECT_EQ(zone.parent(), &root);
}

TEST(NodeTest, SiblingOrderCanBeChanged)
{
    Node root;
    Node& a = root.addChild("a");
    root.addChild("b");
    Node& c = root.addChild("c");
    // The order goes from a, b, c to c, a, b, and after the next move to c, b, a.
    c.setAsFirstSibling();
    EXPECT_EQ(root.child(0).name, "c");
    EXPECT_EQ(a.siblingIndex(), 1u);
    a.setAsLastSibling();
    EXPECT_EQ(root.child(2).name, "a");
    // An index past the end is clamped to the last place, giving b, a, c.
    c.setSiblingIndex(99);
    EXPECT_EQ(root.child(2).name, "c");
}

TEST(NodeTest, FindSearchesTheSubtreeAndFollowsPaths)
{
    Node root("root");
    root.addChild("menu").addChild("profile").addChild("name");
    root.addChild("table").addChild("name");
    // The search goes depth first in sibling order: the "name" three levels down in "menu" is
    // found before the shallower one in "table".
    EXPECT_EQ(root.find("name")->parent()->name, "profile");
    EXPECT_EQ(root.find("table/name")->parent()->name, "table");
    // Each step of a path must be a direct child of the one before, and here "profile" lies in
    // between.
    EXPECT_EQ(root.find("menu/name"), nullptr);
    EXPECT_EQ(root.find("missing"), nullptr);
}

TEST(NodeTest, NodeRefTurnsNullWithItsNode)
{
    Node root;
    NodeRef ref(root.addChild("child"));
    EXPECT_TRUE(ref);
    // The reference notices the destruction and tests false, where a plain pointer would be left
    // dangling.
    root.destroyChild(0);
    EXPECT_FALSE(ref);
}

TEST(NodeTest, LocalAndWorldPointsConvertBothWays)
{
    Node root;
    root.size = {1920, 1080};
    Node& parent = root.addChild();
    parent.localPosition = {100, 50, 0};
    parent.localEulerAngles = {0, 0, 90};
    parent.localScale = {2, 2, 1};
    Node& child = parent.addChild();
    child.localPosition = {10, 0, 0};
    // The parent scales (10, 0) to (20, 0), turns it by 90 degrees to (0, 20) and shifts it by
    // (100, 50), giving (100, 70). Any other order of these steps would give another point.
    Vec2 world = child.worldPosition();
    EXPECT_NEAR(world.x, 100, 1e-3);
    EXPECT_NEAR(world.y, 70, 1e-3);
    // Local points are measured from the node's own origin, not its parent's, so its own world
    // position maps back to zero.
    Vec2 back = child.worldToLocal(world);
    EXPECT_NEAR(back.x, 0, 1e-3);
    EXPECT_NEAR(back.y, 0, 1e-3);
}

TEST(NodeTest, AnchoredPositionIsMeasuredFromTheAnchor)
{
    Node root;
    root.size = {1920, 1080};
    Node& banner = root.addChild();
    banner.anchor = {0.5f, 0}; // bottom centre
    banner.setAnchoredPosition({0, 60});
    // The root is centred on its origin, so its bottom edge is at -1080 / 2 = -540 and the banner
    // ends up at -480.
    EXPECT_FLOAT_EQ(banner.localPosition.y, -540 + 60);
    EXPECT_EQ(banner.anchoredPosition(), (Vec2{0, 60}));
}

TEST(NodeTest, ATiltShortensTheNodeOnTheCanvas)
{
    Node root;
    Node& card = root.addChild();
    card.size = {100, 100};
    card.localEulerAngles = {60, 0, 0};
    Vec2 top = card.localToWorld({0, 50});
    // A turn of 60 degrees about x leaves 50 * cos(60) = 25 of the upper half. The depth is simply
    // dropped, with no perspective.
    EXPECT_NEAR(top.y, 25, 1e-3);
}

TEST(NodeTest, CanvasGroupsMultiplyAlphaAndBlockInteraction)
{
    Node root;
    Node& panel = root.addChild();
    Node& inner = panel.addChild();
    panel.addCanvasGroup().alpha = 0.5f;
    inner.addCanvasGroup().alpha = 0.5f;
    // 0.5 * 0.5: the node's own group counts together with those above it.
    EXPECT_FLOAT_EQ(inner.groupAlpha(), 0.25f);
    EXPECT_TRUE(inner.groupInteractable());
    // One ancestor group that is off is enough, although the inner node's own group still allows
    // interaction.
    panel.canvasGroup->interactable = false;
    EXPECT_FALSE(inner.groupInteractable());
}

using LayoutTest = EngineFixture;

TEST_F(LayoutTest, RadialLayoutSpreadsActiveChildrenOverItsSpan)
{
    // The table's hand fan: 13 cards span 13 degrees from 84; one card
    // stands upright at 90.
    struct Case {
        int cards;
        float startAngle;
        float span;
        float firstAngle;
        float lastAngle;
    };
    // The first child stands at startAngle + span and the last at startAngle, so the fan runs from
    // left to right: 84 + 13 = 97 down to 84. A lone card gets the start angle itself.
    const Case cases[] = {{13, 84, 13, 97, 84}, {2, 89.5f, 1.05f, 90.55f, 89.5f}, {1, 90, 0, 90, 90}};
    for (const Case& c : cases) {
        loadSceneWith([&](Node& root) {
            Node& hand = root.addChild("hand");
            auto& radial = hand.addRadialLayout();
            radial.radius = 1000;
            radial.startAngle = c.startAngle;
            radial.span = c.span;
            for (int i = 0; i < c.cards; ++i)
                hand.addChild("card");
            // Added last, so if it were counted it would take the end slot and the last visible
            // card would miss its expected angle.
            hand.addChild("hidden").setActive(false);
        }, "Fan" + std::to_string(c.cards));
        Node& hand = *engine.findObject("hand");
        // The angle in degrees, counterclockwise from the x axis, as seen from the hand's origin,
        // which is the centre of the fan.
        auto angleOf = [](const Node& n) { return std::atan2(n.localPosition.y, n.localPosition.x) * 180 / std::numbers::pi_v<float>; };
        EXPECT_NEAR(angleOf(hand.child(0)), c.firstAngle, 1e-3) << c.cards;
        EXPECT_NEAR(angleOf(hand.child(static_cast<std::size_t>(c.cards - 1))), c.lastAngle, 1e-3) << c.cards;
        // A card leans with its place on the arc: upright at 90 degrees, tilted by 7 at 97.
        EXPECT_NEAR(hand.child(0).localEulerAngles.z, c.firstAngle - 90, 1e-3) << c.cards;
        EXPECT_NEAR(std::hypot(hand.child(0).localPosition.x, hand.child(0).localPosition.y), 1000, 1e-2);
    }
}

TEST_F(LayoutTest, HorizontalLayoutRowsActiveChildrenFromTheLeft)
{
    loadSceneWith([](Node& root) {
        Node& row = root.addChild("row");
        row.size = {1000, 100};
        row.addHorizontalLayout().spacing = 10;
        for (const char* name : {"a", "gone", "b"}) {
            Node& item = row.addChild(name);
            item.size = {100, 100};
        }
        row.child(1).setActive(false);
    });
    Node& row = *engine.findObject("row");
    EXPECT_FLOAT_EQ(row.child(0).localPosition.x, -500 + 50);
    // The inactive child takes neither width nor spacing, so "b" is centred at -340, just one gap
    // after "a".
    EXPECT_FLOAT_EQ(row.child(2).localPosition.x, -500 + 100 + 10 + 50);
}

TEST_F(LayoutTest, VerticalLayoutStacksActiveChildrenFromTheTopAndCanFitTheirHeight)
{
    loadSceneWith([](Node& root) {
        Node& column = root.addChild("column");
        column.size = {300, 1000};
        auto& layout = column.addVerticalLayout();
        layout.spacing = 10;
        layout.paddingTop = 20;
        for (const char* name : {"a", "gone", "b"}) {
            Node& item = column.addChild(name);
            item.size = {300, 100};
        }
        column.child(1).setActive(false);
    });
    Node& column = *engine.findObject("column");
    EXPECT_FLOAT_EQ(column.child(0).localPosition.y, 500 - 20 - 50);
    EXPECT_FLOAT_EQ(column.child(2).localPosition.y, 500 - 20 - 100 - 10 - 50);

    column.verticalLayout->fitHeight = true;
    frames(1);
    // Padding, two children and one gap make 230; the inactive child adds nothing and there is no
    // padding at the bottom.
    EXPECT_FLOAT_EQ(column.size.y, 20 + 100 + 10 + 100);
    // The column is still centred on its origin, so its top has dropped from 500 to 230 / 2 = 115
    // and the children are placed from there.
    EXPECT_FLOAT_EQ(column.child(0).localPosition.y, 115 - 20 - 50);
}

TEST_F(LayoutTest, AChildInFlightOrDraggedLeavesItsLayoutUntilItLands)
{
    // A card of a fanned hand flies to the table: the layout must not pull
    // it back every frame, and the others close up behind it.
    for (bool radial : {true, false}) {
        loadSceneWith([&](Node& root) {
            Node& hand = root.addChild("hand");
            hand.size = {1000, 100};
            if (radial) {
                hand.addRadialLayout().span = 40;
            } else {
                // Centring makes the closing up visible: three cards stand at -100, 0 and 100, but
                // two stand at -50 and 50, so the second card has to move.
                hand.addHorizontalLayout().centerChildren = true;
            }
            for (const char* name : {"a", "b", "c"}) {
                Node& card = hand.addChild(name);
                card.size = {100, 100};
                card.addDraggable().onDrag.addListener([&card](Vec2 at) { card.setWorldPosition(at); });
            }
        }, radial ? "Radial" : "Row");
        Node& hand = *engine.findObject("hand");
        Node& flying = hand.child(0);
        Vec3 flyingBefore = flying.localPosition;
        Vec3 nextBefore = hand.child(1).localPosition;
        Tween flight = engine.tweens().moveLocal(flying, {0, 400, 0}, 0.5f).setEase(Ease::Linear);
        run(0.25);
        // Half of a linear half-second flight. If the layout still placed the card, its height
        // would be back at the slot's value.
        EXPECT_NEAR(flying.localPosition.y, (flyingBefore.y + 400) / 2, 1) << radial;
        EXPECT_NE(hand.child(1).localPosition, nextBefore) << radial; // two cards are laid out now
        run(0.3);
        EXPECT_FALSE(flight.isPlaying());
        // The flight ended after 0.5 of the 0.55 seconds, and the layout has since taken the card
        // back into its old slot instead of leaving it at the tween's target.
        EXPECT_EQ(hand.child(1).localPosition, nextBefore) << radial; // back in their places
        EXPECT_FLOAT_EQ(flying.localPosition.x, flyingBefore.x) << radial;

        // Dragged by the pointer: it stays under it until released.
        Vec2 grab = flying.worldPosition();
        Vec2 held = grab + Vec2{-200, 300};
        engine.pushInput({InputEvent::Type::PointerDown, grab});
        engine.pushInput({InputEvent::Type::PointerMove, held});
        // The second frame brings no pointer event, so it shows that a drag merely held still also
        // keeps the card out of the layout.
        frames(2);
        EXPECT_NEAR(flying.worldPosition().x, held.x, 1e-3) << radial;
        EXPECT_NEAR(flying.worldPosition().y, held.y, 1e-3) << radial;
        engine.pushInput({InputEvent::Type::PointerUp, held});
        frames(1);
        EXPECT_FLOAT_EQ(flying.localPosition.x, flyingBefore.x) << radial;
    }
}

} // namespace
} // namespace engine::testing
