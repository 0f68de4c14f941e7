// The engine in a resizable window: real clock, SDL_mixer sound, the canvas
// letterboxed into the window, mouse and touch turned into pointer input.
#pragma once

#include "engine/Engine.h"
#include "engine/Preferences.h"
#include "engine/Time.h"
#include "engine/sdl/Fonts.h"
#include "engine/sdl/Renderer.h"
#include "engine/sdl/SdlMixer.h"
#include "engine/sdl/SdlRuntime.h"

#include <memory>
#include <optional>
#include <string>

struct SDL_Window;
struct SDL_Renderer;

namespace engine::sdl {

class WindowBackend {
public:
    // `preferences` is not owned and must outlive the backend.
    WindowBackend(const std::string& title, Preferences& preferences);
    ~WindowBackend();
    WindowBackend(const WindowBackend&) = delete;
    WindowBackend& operator=(const WindowBackend&) = delete;

    bool ok() const { return problem.empty(); }
    const std::string& error() const { return problem; }
    Engine& engine() { return *running; }
    Fonts& fonts() { return fontSet; }
    SDL_Window* sdlWindow() const { return window; }

    // Runs frames until the engine is asked to quit or the window closes,
    // or `frames` frames when given.
    void run(std::optional<int> frames = std::nullopt);
    // Draws the current state and shows it in the window, once a newly
    // loaded scene has started.
    void draw();
    // Draws the current state and writes it, without showing it: what was
    // last shown may be gone from the renderer after being presented, and
    // predates what happened since (a robot's capture within a frame).
    bool screenshot(const std::string& path);

private:
    void pollEvents();

    SdlRuntime runtime;
    Fonts fontSet;
    RealClock clock;
    std::unique_ptr<SdlMixer> mixer;
    std::unique_ptr<Engine> running;
    SDL_Window* window = nullptr;
    SDL_Renderer* target = nullptr;
    std::unique_ptr<Renderer> renderer;
    std::string problem;
};

} // namespace engine::sdl
