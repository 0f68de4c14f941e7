// The engine with no window and no sound device: a fixed-step fake clock, a
// silent mixer with real clip lengths and a software surface to draw on.
// Tests, bots and screenshots run scenes through it.
#pragma once

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Time.h"
#include "engine/sdl/Fonts.h"
#include "engine/sdl/Renderer.h"
#include "engine/sdl/SdlRuntime.h"

#include <memory>
#include <string>

struct SDL_Surface;
struct SDL_Renderer;

namespace engine::headless {

class HeadlessBackend {
public:
    struct Options {
        double stepSeconds = 1.0 / 60;
        // The surface drawn on; the canvas is scaled into it.
        int width = 1920;
        int height = 1080;
        Preferences* preferences = nullptr;
        // Plays the sound instead of the silent mixer (a test's recording
        // one); must outlive the backend.
        AudioMixer* mixer = nullptr;
    };
    HeadlessBackend();
    explicit HeadlessBackend(Options options);
    ~HeadlessBackend();
    HeadlessBackend(const HeadlessBackend&) = delete;
    HeadlessBackend& operator=(const HeadlessBackend&) = delete;

    // False when SDL or the drawing surface could not be set up (`error()`).
    bool ok() const { return problem.empty(); }
    const std::string& error() const { return problem; }

    Engine& engine() { return *running; }
    FakeClock& clock() { return fakeClock; }
    sdl::Fonts& fonts() { return fontSet; }

    // Advances the clock one step and runs a frame, `count` times; stops
    // early when the engine is asked to quit. Returns the frames run.
    int runFrames(int count);
    // Draws the current state and writes it to a PNG; false on failure.
    bool screenshot(const std::string& path);
    // Draws the current state into the surface.
    void draw();
    // The surface's pixel under a canvas point, as 0xRRGGBBAA (0 outside).
    std::uint32_t pixelAt(Vec2 canvasPoint) const;

private:
    sdl::SdlRuntime runtime;
    sdl::Fonts fontSet;
    FakeClock fakeClock;
    SilentMixer mixer;
    std::unique_ptr<Engine> running;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* target = nullptr;
    std::unique_ptr<sdl::Renderer> renderer;
    std::string problem;
};

} // namespace engine::headless
