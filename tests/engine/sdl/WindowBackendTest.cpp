// The window backend on SDL's dummy video and audio drivers: a mouse press
// in window pixels reaches the button under it on the canvas, through the
// letterboxing; a screenshot shows the state as it is now.
#include "engine/Preferences.h"
#include "engine/sdl/WindowBackend.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace engine::sdl {
namespace {

// A press as the window system reports it, in window pixels.
void pushMouse(SDL_Window* window, Uint32 type, int x, int y)
{
    SDL_Event event{};
    event.type = type;
    event.button.windowID = SDL_GetWindowID(window);
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = x;
    event.button.y = y;
    SDL_PushEvent(&event);
}

class WindowBackendTest : public ::testing::Test {
protected:
    // SDL's dummy drivers: no display or sound card needed.
    static void SetUpTestSuite()
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    void SetUp() override { ASSERT_TRUE(backend.ok()) << backend.error(); }

    Preferences preferences;
    WindowBackend backend{"test", preferences};
};

TEST_F(WindowBackendTest, AMousePressInTheWindowHitsTheButtonUnderItOnTheCanvas)
{
    int clicks = 0;
    backend.engine().registerScene("Buttons", [&clicks](Node& root) {
        // The right half of the canvas's top half.
        Node& button = root.addChild("button");
        button.size = {960, 540};
        button.localPosition = {480, 270, 0};
        button.addButton().onClick.addListener([&clicks] { ++clicks; });
    });
    backend.engine().loadScene("Buttons");
    // A square window: the canvas is 1000 x 562.5 with bars of 218.75 above
    // and below.
    SDL_SetWindowSize(backend.sdlWindow(), 1000, 1000);
    backend.run(1);
    struct Case {
        int x, y;
        bool hits;
    };
    const Case cases[] = {
        {750, 360, true},  // the middle of the canvas's top right quarter
        {250, 640, false}, // its bottom left quarter
        {750, 100, false}, // the bar above the canvas
    };
    for (const Case& c : cases) {
        int before = clicks;
        pushMouse(backend.sdlWindow(), SDL_MOUSEBUTTONDOWN, c.x, c.y);
        pushMouse(backend.sdlWindow(), SDL_MOUSEBUTTONUP, c.x, c.y);
        backend.run(1);
        EXPECT_EQ(clicks - before, c.hits ? 1 : 0) << c.x << "," << c.y;
    }
}

TEST_F(WindowBackendTest, AScreenshotShowsWhatChangedSinceTheLastFrameWasShown)
{
    Image* fill = nullptr;
    backend.engine().registerScene("Fill", [&fill](Node& root) {
        Node& node = root.addChild("fill");
        node.size = {1920, 1080};
        fill = &node.addImage();
        fill->color = {1, 0, 0, 1};
    });
    backend.engine().loadScene("Fill");
    SDL_SetWindowSize(backend.sdlWindow(), 640, 360);
    backend.run(2);
    ASSERT_NE(fill, nullptr);
    fill->color = {0, 0, 1, 1}; // as a robot's step would, before the frame is drawn

    const std::string path = (std::filesystem::path(::testing::TempDir()) /
                              ("window-shot-" + std::to_string(::getpid()) + ".png")).string();
    ASSERT_TRUE(backend.screenshot(path));
    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    SDL_Surface* shot = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(shot, nullptr);
    const auto* middle = static_cast<const Uint8*>(shot->pixels) + (shot->h / 2) * shot->pitch + (shot->w / 2) * 4;
    EXPECT_LT(int{middle[0]}, 60);  // red
    EXPECT_GT(int{middle[2]}, 200); // blue
    SDL_FreeSurface(shot);
    std::filesystem::remove(path);
}

} // namespace
} // namespace engine::sdl
