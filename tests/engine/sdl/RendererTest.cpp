// Drawing on the headless backend: where pixels are the subject.
#include "engine/headless/HeadlessBackend.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

namespace engine {
namespace {

constexpr std::uint32_t red = 0xFF0000FF;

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
    EXPECT_NEAR(total, perQuadrant, perQuadrant * 0.03);
    EXPECT_GT(redIn({100, 100}, 200), perQuadrant * 0.97); // top right
    EXPECT_EQ(redIn({-100, 100}, 196), 0);                 // top left
    EXPECT_EQ(redIn({100, -100}, 196), 0);                 // bottom right
}

TEST_F(RendererTest, TransformsAndGroupsMoveAndHideWhatIsDrawn)
{
    Node& moved = square({300, 200}, 100);
    moved.localEulerAngles.z = 45;
    backend.draw();
    EXPECT_TRUE(isRed(backend.pixelAt({300, 200 + 65}))); // a turned square reaches further up
    EXPECT_FALSE(isRed(backend.pixelAt({0, 0})));
    moved.addCanvasGroup().alpha = 0;
    backend.draw();
    EXPECT_FALSE(isRed(backend.pixelAt({300, 200})));
    moved.canvasGroup->alpha = 1;
    moved.setActive(false);
    backend.draw();
    EXPECT_FALSE(isRed(backend.pixelAt({300, 200})));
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
    EXPECT_GT(redIn({0, 0}, 200), 1000);
}

TEST_F(RendererTest, AScreenshotIsAPngFile)
{
    square({0, 0}, 100);
    auto path = std::filesystem::temp_directory_path() /
                ("renderer-test-" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(backend.screenshot(path.string()));
    EXPECT_GT(std::filesystem::file_size(path), 100u);
    std::filesystem::remove(path);
    EXPECT_FALSE(backend.screenshot("/nonexistent-folder/x.png"));
}

} // namespace
} // namespace engine
