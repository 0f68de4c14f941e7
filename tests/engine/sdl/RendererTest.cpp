// Drawing on the headless backend: where pixels are the subject.
#include "engine/headless/HeadlessBackend.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

namespace engine {
namespace {

// Image and text nodes are drawn here and judged by the pixels read back. A test adds nodes under
// the scene root of the fixture's backend, sets their fields, calls draw and samples canvas points
// with pixelAt. After a change to a node it draws again before it samples. Canvas coordinates
// start in the middle with y upwards, and a pixel holds red in its top byte, then green, blue and
// alpha.
constexpr std::uint32_t red = 0xFF0000FF;

// The limits leave room for blending, and alpha is ignored. White fails here although its red byte
// is 255, because green is 255 too.
bool isRed(std::uint32_t pixel) { return (pixel >> 24) > 200 && ((pixel >> 16) & 255) < 60 && ((pixel >> 8) & 255) < 60; }

class RendererTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(backend.ok()) << backend.error(); }
    Node& square(Vec2 at, float side)
    {
        Node& node = backend.engine().sceneRoot().addChild("square");
        node.localPosition = {at.x, at.y, 0};
        node.size = {side, side};
        node.addImage().color = {1, 0, 0, 1};
        return node;
    }
    // Red pixels in the canvas square of `side` around `centre`, sampled
    // every other unit.
    int redIn(Vec2 centre, float side)
    {
        int count = 0;
        // Samples start one unit inside the edge: a side of 400 around 0 runs from -199 to 199,
        // which is 200 samples an axis.
        for (float y = centre.y - side / 2 + 1; y < centre.y + side / 2; y += 2)
            for (float x = centre.x - side / 2 + 1; x < centre.x + side / 2; x += 2)
                count += isRed(backend.pixelAt({x, y}));
        return count;
    }
    headless::HeadlessBackend backend;
};

TEST_F(RendererTest, ARadialFillOfAQuarterColoursTheTopRightQuarter)
{
    Node& node = square({0, 0}, 400);
    node.image->fillMethod = FillMethod::Radial360;
    node.image->fillAmount = 0.25f;
    backend.draw();
    int total = redIn({0, 0}, 400);
    int perQuadrant = 100 * 100;
    // The 3% allows for 300 samples on the slanted or blended edges.
    EXPECT_NEAR(total, perQuadrant, perQuadrant * 0.03);
    EXPECT_GT(redIn({100, 100}, 200), perQuadrant * 0.97); // top right
    // A side of 196 keeps the samples at least 3 units off the axes, so blended edge pixels cannot
    // count and the result can be exactly 0.
    EXPECT_EQ(redIn({-100, 100}, 196), 0);                 // top left
    EXPECT_EQ(redIn({100, -100}, 196), 0);                 // bottom right
}

TEST_F(RendererTest, TransformsAndGroupsMoveAndHideWhatIsDrawn)
{
    Node& moved = square({300, 200}, 100);
    // Half the diagonal of a 100 square is about 70.7, so a point 65 above the centre is covered
    // after the turn; unturned, the square ends at 50.
    moved.localEulerAngles.z = 45;
    backend.draw();
    EXPECT_TRUE(isRed(backend.pixelAt({300, 200 + 65}))); // a turned square reaches further up
    EXPECT_FALSE(isRed(backend.pixelAt({0, 0})));
    moved.addCanvasGroup().alpha = 0;
    backend.draw();
    EXPECT_FALSE(isRed(backend.pixelAt({300, 200})));
    // Full alpha again, so that the inactive node alone explains the missing square.
    moved.canvasGroup->alpha = 1;
    moved.setActive(false);
    backend.draw();
    EXPECT_FALSE(isRed(backend.pixelAt({300, 200})));
}

TEST_F(RendererTest, PicturesKeepTheirOrientationWhenScaledAndTurned)
{
    // Red on the left, blue on the right; turned a quarter counter-clockwise
    // the red half lies below.
    auto sprite = std::make_shared<Sprite>("two", 2, 1);
    sprite->at(0, 0) = 0xFF0000FF;
    sprite->at(1, 0) = 0x0000FFFF;
    auto isBlue = [](std::uint32_t p) { return (p >> 24) < 60 && ((p >> 8) & 255) > 200; };
    struct Case {
        float turn;
        Vec2 redAt, blueAt;
    };
    // The probes lie 40 from the centre, turned along with the picture: at 30 degrees (-40, 0)
    // becomes about (-35, -20).
    const Case cases[] = {{0, {-40, 0}, {40, 0}}, {90, {0, -40}, {0, 40}}, {180, {40, 0}, {-40, 0}}, {30, {-35, -20}, {35, 20}}};
    Node& node = backend.engine().sceneRoot().addChild("picture");
    node.size = {200, 100};
    node.addImage().sprite = sprite;
    for (const Case& c : cases) {
        node.localEulerAngles.z = c.turn;
        backend.draw();
        EXPECT_TRUE(isRed(backend.pixelAt(c.redAt))) << c.turn;
        EXPECT_TRUE(isBlue(backend.pixelAt(c.blueAt))) << c.turn;
    }
}

TEST_F(RendererTest, TextIsDrawnInItsColour)
{
    Node& node = backend.engine().sceneRoot().addChild("label");
    node.size = {800, 200};
    auto& text = node.addText();
    text.text = "\u2588\u2588\u2588\u2588"; // full blocks: solid ink
    text.fontSize = 120;
    text.color = {1, 0, 0, 1};
    backend.draw();
    // 1000 of the 10,000 samples is a low bar, so the exact shape and spacing of the glyphs do not
    // matter.
    EXPECT_GT(redIn({0, 0}, 200), 1000);
}

TEST_F(RendererTest, AScreenshotIsAPngFile)
{
    square({0, 0}, 100);
    // The process number keeps test processes running side by side from sharing a file.
    auto path = std::filesystem::temp_directory_path() /
                ("renderer-test-" + std::to_string(::getpid()) + ".png");
    // Fatal on failure, because file_size throws when the file is missing.
    ASSERT_TRUE(backend.screenshot(path.string()));
    EXPECT_GT(std::filesystem::file_size(path), 100u);
    std::filesystem::remove(path);
    EXPECT_FALSE(backend.screenshot("/nonexistent-folder/x.png"));
}

} // namespace
} // namespace engine
