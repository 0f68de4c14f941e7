// Window set-up, the event pump and the frame loop of the window.
#include "engine/sdl/WindowBackend.h"

#include <SDL.h>

namespace engine::sdl {

// `runtime` is declared before the other members, so SDL is started before the mixer opens its
// device and is shut down after the fonts and the rest are gone.
WindowBackend::WindowBackend(const std::string& title, Preferences& preferences)
    : runtime(SdlRuntime::Video | SdlRuntime::Audio)
{
    mixer = std::make_unique<SdlMixer>();
    // Made before the checks below, so engine() has an object to return even when the window
    // set-up fails. The engine keeps plain pointers to the clock, mixer and preferences.
    running = std::make_unique<Engine>(EngineConfig{.clock = &clock, .mixer = mixer.get(), .preferences = &preferences, .pageOpener = {}});
    if (!runtime.ok()) {
        problem = runtime.error();
        return;
    }
    window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720,
                              SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window == nullptr) {
        problem = std::string("window: ") + SDL_GetError();
        return;
    }
    // An accelerated renderer synchronised to the display is tried first; a machine without one
    // gets the software renderer, and run() then does the pacing.
    target = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (target == nullptr)
        target = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (target == nullptr) {
        problem = std::string("renderer: ") + SDL_GetError();
        return;
    }
    // SDL reads this hint when a texture is created, so it is set before the renderer makes its
    // textures.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    renderer = std::make_unique<Renderer>(target, fontSet);
    SDL_StartTextInput();
}

WindowBackend::~WindowBackend()
{
    // The engine goes before the mixer it points to, and the renderer before the SDL renderer it
    // draws through. Left to the members' own destruction, both would outlast the SDL renderer
    // destroyed here.
    running.reset();
    renderer.reset();
    mixer.reset();
    if (target != nullptr)
        SDL_DestroyRenderer(target);
    if (window != nullptr)
        SDL_DestroyWindow(window);
}

namespace {

// With a logical size set, SDL reports mouse positions on the canvas
// (0..1920, 0..1080, y down).
Vec2 canvasPoint(int x, int y) { return {static_cast<float>(x) - canvasSize.x / 2, canvasSize.y / 2 - static_cast<float>(y)}; }

} // namespace

// Empties the whole SDL queue, so the step that follows in run() sees all input gathered since the
// frame before.
void WindowBackend::pollEvents()
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_QUIT: running->quit(); break;
        case SDL_MOUSEBUTTONDOWN:
            // canvasPoint() moves the origin to the centre and turns y upwards: SDL's (0, 0)
            // becomes (-960, 540), and (960, 540) becomes (0, 0).
            if (event.button.button == SDL_BUTTON_LEFT)
                running->pushInput({InputEvent::Type::PointerDown, canvasPoint(event.button.x, event.button.y)});
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT)
                running->pushInput({InputEvent::Type::PointerUp, canvasPoint(event.button.x, event.button.y)});
            break;
        case SDL_MOUSEMOTION:
            running->pushInput({InputEvent::Type::PointerMove, canvasPoint(event.motion.x, event.motion.y)});
            break;
        case SDL_TEXTINPUT: running->pushInput({InputEvent::Type::TextTyped, {}, event.text.text}); break;
        // SDL repeats this event while a key is held and repeats are not filtered, so holding
        // Backspace goes on deleting.
        case SDL_KEYDOWN:
            if (event.key.keysym.sym == SDLK_ESCAPE)
                running->pushInput({InputEvent::Type::Escape});
            else if (event.key.keysym.sym == SDLK_AC_BACK)
                running->pushInput({InputEvent::Type::Back});
            else if (event.key.keysym.sym == SDLK_BACKSPACE)
                running->pushInput({InputEvent::Type::Backspace});
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST || event.window.event == SDL_WINDOWEVENT_MINIMIZED)
                running->setInBackground(true);
            else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || event.window.event == SDL_WINDOWEVENT_RESTORED)
                running->setInBackground(false);
            break;
        default: break;
        }
    }
}

void WindowBackend::draw()
{
    // The window keeps showing the frame before until the new scene starts.
    if (running->sceneAwaitsStart())
        return;
    renderer->draw(*running);
    SDL_RenderPresent(target);
}

bool WindowBackend::screenshot(const std::string& path)
{
    // The renderer is null when the constructor stopped early.
    if (!renderer)
        return false;
    renderer->draw(*running);
    return renderer->savePng(path);
}

void WindowBackend::run(std::optional<int> frames)
{
    if (!ok())
        return;
    // Without vertical sync (a software or dummy driver) frames are paced
    // to about 60 a second instead of spinning.
    constexpr Uint64 frameMilliseconds = 16;
    // A quit seen in pollEvents() still lets the current frame step and draw before the loop ends.
    // A count of 0 runs no frame.
    for (int frame = 0; !running->quitRequested() && (!frames || frame < *frames); ++frame) {
        Uint64 started = SDL_GetTicks64();
        pollEvents();
        running->step();
        draw();
        // In the background the 50 ms pause holds the loop below about 20 frames a second, unless
        // the engine asks to keep running. Otherwise just the rest of the 16 ms is waited: 5 ms of
        // work leaves 11, and 20 ms leaves no wait.
        if (running->inBackground() && !running->runInBackground)
            SDL_Delay(50);
        else if (Uint64 spent = SDL_GetTicks64() - started; spent < frameMilliseconds)
            SDL_Delay(static_cast<Uint32>(frameMilliseconds - spent));
    }
}

} // namespace engine::sdl
