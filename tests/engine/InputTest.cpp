// Pointer input: hit testing, clicks, sliders, drags and drops, keys.
#include "EngineFixture.h"

namespace engine::testing {
namespace {

// Every button made by button() appends its node's name to clicked when its onClick fires, so a
// test sees which buttons took a click and in what order.
class InputTest : public EngineFixture {
protected:
    // Returns the node so that a test can go on to hide it or change its button. The listener
    // holds the node by reference and sits in that node's own button.
    Node& button(Node& parent, std::string name, Vec2 at, Vec2 size)
    {
        Node& node = parent.addChild(std::move(name));
        node.localPosition = {at.x, at.y, 0};
        node.size = size;
        node.addButton().onClick.addListener([this, &node] { clicked.push_back(node.name); });
        return node;
    }
    std::vector<std::string> clicked;
};

TEST_F(InputTest, AClickGoesToTheTopmostActiveInteractableButton)
{
    loadSceneWith([&](Node& root) {
        button(root, "under", {0, 0}, {200, 200});
        button(root, "over", {50, 0}, {200, 200});
        // "hidden" is the last sibling and covers both click points, so it would win both clicks
        // if inactive nodes could be hit.
        Node& hidden = button(root, "hidden", {0, 0}, {400, 400});
        hidden.setActive(false);
    });
    // "under" spans x from -100 to 100 and "over" from -50 to 150, so x = 80 is in both and x =
    // -80 is left of "over".
    engine.click({80, 0}); // inside both: the later sibling is drawn on top
    engine.click({-80, 0}); // inside "under" only
    frames(1);
    EXPECT_EQ(clicked, (std::vector<std::string>{"over", "under"}));
}

TEST_F(InputTest, AnObjectIsClickedByNameOnlyWhenAPlayerCouldReachIt)
{
    loadSceneWith([&](Node& root) {
        button(root, "open", {-300, 0}, {100, 100});
        button(root, "covered", {300, 0}, {100, 100});
        button(root, "cover", {300, 0}, {200, 200});
        button(root, "hidden", {0, 300}, {100, 100}).setActive(false);
    });
    EXPECT_TRUE(engine.clickObject("open"));
    // The smaller button lies wholly beneath "cover". The call refuses instead of pressing what is
    // on top, so "cover" is missing from clicked below.
    EXPECT_FALSE(engine.clickObject("covered"));
    EXPECT_FALSE(engine.clickObject("hidden"));
    EXPECT_FALSE(engine.clickObject("missing"));
    frames(1);
    EXPECT_EQ(clicked, (std::vector<std::string>{"open"}));
}

TEST_F(InputTest, ANonInteractableButtonOnTopSwallowsTheClick)
{
    loadSceneWith([&](Node& root) {
        button(root, "under", {0, 0}, {200, 200});
        // Being non-interactable stops the button's own click but not its part in the hit test, so
        // the pointer never gets through to "under".
        button(root, "over", {0, 0}, {200, 200}).button->interactable = false;
    });
    engine.click({0, 0});
    frames(1);
    EXPECT_TRUE(clicked.empty());
}

TEST_F(InputTest, AModalBackdropAndNonBlockingGroupsDecideWhatIsHit)
{
    loadSceneWith([&](Node& root) {
        button(root, "under", {0, 0}, {200, 200});
        Node& backdrop = root.addChild("backdrop");
        backdrop.size = {1920, 1080};
        // The backdrop has no button, only an image that takes raycasts, so its effect is checked
        // with hitTest rather than through clicked.
        backdrop.addImage().raycastTarget = true;
        Node& ghost = root.addChild("ghost");
        // The group sits on the parent yet applies to the button inside it: "ghostButton" is
        // topmost at the origin, but the hit test passes over it to the backdrop.
        ghost.addCanvasGroup().blocksRaycasts = false;
        button(ghost, "ghostButton", {0, 0}, {200, 200});
    });
    EXPECT_EQ(engine.hitTest({0, 0})->name, "backdrop");
    engine.findObject("backdrop")->setActive(false);
    EXPECT_EQ(engine.hitTest({0, 0})->name, "under");
}

TEST_F(InputTest, ReleasingOutsideThePressedButtonIsNoClick)
{
    loadSceneWith([&](Node& root) { button(root, "b", {0, 0}, {100, 100}); });
    engine.pushInput({InputEvent::Type::PointerDown, {0, 0}});
    // The button ends at x = 50, so the release is 250 units outside. A click needs the press and
    // the release on the same button.
    engine.pushInput({InputEvent::Type::PointerUp, {300, 0}});
    frames(1);
    EXPECT_TRUE(clicked.empty());
}

TEST_F(InputTest, PointerStateAndKeysLastOneFrame)
{
    loadSceneWith([](Node&) {});
    // No PointerUp follows, which is why pointerHeld must stay true in the second frame while
    // pointerDown, true only for the frame of the press, clears.
    engine.pushInput({InputEvent::Type::PointerDown, {5, 6}});
    engine.pushInput({InputEvent::Type::Escape});
    frames(1);
    EXPECT_TRUE(engine.input().pointerDown);
    EXPECT_TRUE(engine.input().pointerHeld);
    EXPECT_TRUE(engine.input().escapePressed);
    // One Escape event sets both flags, so code that listens for "back" needs no separate key.
    EXPECT_TRUE(engine.input().backPressed);
    EXPECT_EQ(engine.input().pointerPosition, (Vec2{5, 6}));
    frames(1);
    EXPECT_FALSE(engine.input().pointerDown);
    EXPECT_TRUE(engine.input().pointerHeld);
    EXPECT_FALSE(engine.input().backPressed);
}

TEST_F(InputTest, DraggingAndDroppingReportsToTheDragAndTheZone)
{
    std::vector<std::string> events;
    loadSceneWith([&](Node& root) {
        Node& zone = root.addChild("zone");
        zone.localPosition = {400, 0, 0};
        // The zone covers x from 250 to 550 and y from -150 to 150, so the release at (400, 10)
        // falls inside it.
        zone.size = {300, 300};
        zone.addDropZone().onDrop.addListener([&](Node& dropped) { events.push_back("drop " + dropped.name); });
        Node& card = root.addChild("card");
        card.size = {100, 150};
        auto& drag = card.addDraggable();
        drag.onBeginDrag.addListener([&](Vec2) { events.push_back("begin"); });
        // The card's parent sits at the origin, so the pointer position can serve directly as a
        // local position. The card is therefore under the pointer, and above the zone, at the
        // release; the zone must still get the drop.
        drag.onDrag.addListener([&card](Vec2 p) { card.localPosition = {p.x, p.y, 0}; });
        drag.onEndDrag.addListener([&](Vec2) { events.push_back("end"); });
    });
    engine.pushInput({InputEvent::Type::PointerDown, {0, 0}});
    engine.pushInput({InputEvent::Type::PointerMove, {200, 0}});
    engine.pushInput({InputEvent::Type::PointerMove, {400, 10}});
    engine.pushInput({InputEvent::Type::PointerUp, {400, 10}});
    frames(1);
    // Two moves give a single "begin", and the drag's end is reported before the zone's drop, so a
    // drop listener finds the drag already ended.
    EXPECT_EQ(events, (std::vector<std::string>{"begin", "end", "drop card"}));
    EXPECT_EQ(engine.findObject("card")->localPosition, (Vec3{400, 10, 0}));
}

TEST_F(InputTest, SlidersFollowThePointerAndTypedTextReachesTheFocusedField)
{
    loadSceneWith([](Node& root) {
        Node& slider = root.addChild("slider");
        slider.size = {400, 40};
        auto& s = slider.addSlider();
        s.handle = slider.addChild("knob");
        s.minValue = 1;
        s.maxValue = 13;
        // The slider spans x from -200 to 200. A press at x = 100 is (100 + 200) / 400 = 0.75
        // along, and 1 + 0.75 * 12 gives 10, already a whole number.
        s.wholeNumbers = true;
        Node& field = root.addChild("field");
        field.localPosition = {0, 200, 0};
        field.size = {400, 80};
        auto& input = field.addInputField();
        // With "ab" in the field, "cde" is cut to "cd" rather than refused whole. That makes
        // "abcd", and Backspace leaves "abc".
        input.characterLimit = 4;
        Node& shown = field.addChild("shown");
        shown.addText();
        input.textComponent = shown;
        input.placeholder = field.addChild("hint");
    });
    EXPECT_TRUE(engine.findObject("hint")->activeSelf());
    engine.pushInput({InputEvent::Type::PointerDown, {100, 0}}); // three quarters along
    engine.pushInput({InputEvent::Type::PointerUp, {100, 0}});
    // Typed text carries no position and goes to the focused field, so this click has to come
    // before the text events.
    engine.click({0, 200});
    engine.pushInput({InputEvent::Type::TextTyped, {}, "ab"});
    engine.pushInput({InputEvent::Type::TextTyped, {}, "cde"});
    engine.pushInput({InputEvent::Type::Backspace});
    frames(1);
    EXPECT_FLOAT_EQ(engine.findObject("slider")->slider->value(), 10);
    EXPECT_EQ(engine.findObject("field")->inputField->text(), "abc");
    EXPECT_EQ(engine.findObject("shown")->text->text, "abc");
    EXPECT_FALSE(engine.findObject("hint")->activeSelf());
    EXPECT_FLOAT_EQ(engine.findObject("knob")->localPosition.x, 100); // value 10 of 1..13: three quarters along
}

TEST_F(InputTest, DraggingAScrollListMovesItsScrollBar)
{
    loadSceneWith([](Node& root) {
        Node& view = root.addChild("view");
        view.size = {1000, 300};
        auto& list = view.addScrollList();
        Node& content = view.addChild("content");
        content.size = {3000, 300};
        list.content = content;
    });
    engine.pushInput({InputEvent::Type::PointerDown, {0, 0}});
    engine.pushInput({InputEvent::Type::PointerMove, {-500, 0}});
    engine.pushInput({InputEvent::Type::PointerMove, {-1000, 0}});
    // The pointer ends at x = -1000, well outside the 1000-wide view, and the drag still counts in
    // full.
    engine.pushInput({InputEvent::Type::PointerUp, {-1000, 0}});
    frames(1);
    Node& view = *engine.findObject("view");
    // The content can travel 3000 - 1000 = 2000 units and was dragged 1000, hence one half.
    EXPECT_NEAR(view.scrollList->scrollbarValue(), 0.5f, 1e-4);
    // The content's left edge has moved 1000 units left of the view's.
    EXPECT_NEAR(view.scrollList->content->localPosition.x, -500 + 1500 - 1000, 1e-3);
}

TEST_F(InputTest, ItemsScrolledOutOfAListTakeNoPress)
{
    // Ten 200-wide buttons in a 600-wide list scrolled to its start: the
    // fifth lies beyond the right edge, where the list is not drawn, and a
    // button behind the list there takes the press instead.
    std::vector<std::string> pressed;
    loadSceneWith([&](Node& root) {
        Node& behind = root.addChild("behind");
        behind.size = {1900, 1000};
        behind.addButton().onClick.addListener([&] { pressed.push_back("behind"); });
        Node& view = root.addChild("view");
        view.size = {600, 200};
        Node& content = view.addChild("content");
        content.size = {2000, 200};
        content.addHorizontalLayout();
        for (int i = 0; i < 10; ++i) {
            Node& item = content.addChild("item" + std::to_string(i));
            item.size = {200, 200};
            // The loop counter is captured by copy because the listener runs long after the loop
            // has ended.
            item.addButton().onClick.addListener([&pressed, i] { pressed.push_back("item" + std::to_string(i)); });
        }
        view.addScrollList().content = content;
    });
    frames(1);
    EXPECT_TRUE(engine.clickObject("item1"));
    // The list's left edge is at x = -300, so item4 is centred at -300 + 4 * 200 + 100 = 600, past
    // the right edge at 300; item1 is centred at 0.
    EXPECT_FALSE(engine.clickObject("item4"));
    engine.click(engine.findObject("item4")->worldPosition());
    frames(1);
    EXPECT_EQ(pressed, (std::vector<std::string>{"item1", "behind"}));
}

} // namespace
} // namespace engine::testing
