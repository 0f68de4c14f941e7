// The window backend on SDL's dummy video and audio drivers: a mouse press
// in window pixels reaches the button under it on the canvas, through the
// letterboxing.
#include "engine/Preferences.h"
#include "engine/sdl/WindowBackend.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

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

TEST(WindowBackendTest, AMousePressInTheWindowHitsTheButtonUnderItOnTheCanvas)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Preferences preferences;
    WindowBackend backend("test", preferences);
    ASSERT_TRUE(backend.ok()) << backend.error();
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

} // namespace
} // namespace engine::sdl
