// Setting up the software surface and running frames on the fake clock.
#include "engine/headless/HeadlessBackend.h"

#include "base/Log.h"

#include <SDL.h>

namespace engine::headless {

HeadlessBackend::HeadlessBackend() : HeadlessBackend(Options{}) {}

// Members are built in the order the class declares them, so the clock and the mixer exist before
// the engine receives pointers to them. Opening a page is only logged and reported as done, so no
// browser starts.
HeadlessBackend::HeadlessBackend(Options options)
    : runtime(sdl::SdlRuntime::Core),
      fakeClock(options.stepSeconds),
      running(std::make_unique<Engine>(EngineConfig{&fakeClock, options.mixer != nullptr ? options.mixer : &mixer, options.preferences, [](const std::string& url) {
          base::Log::write("open page: ", url);
          return true;
      }}))
{
    // After a failure here the engine exists but there is no renderer: draw() does nothing and
    // screenshot() returns false.
    if (!runtime.ok()) {
        problem = runtime.error();
        return;
    }
    surface = SDL_CreateRGBSurfaceWithFormat(0, options.width, options.height, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface != nullptr)
        target = SDL_CreateSoftwareRenderer(surface);
    // One check covers both steps, since `target` also stays null when the surface could not be
    // made.
    if (target == nullptr) {
        problem = std::string("software surface: ") + SDL_GetError();
        return;
    }
    renderer = std::make_unique<sdl::Renderer>(target, fontSet);
}

HeadlessBackend::~HeadlessBackend()
{
    running.reset(); // controllers and sources go while the rest stands
    renderer.reset();
    // The renderer object uses `target`, which draws into `surface`, so they are released in that
    // order.
    if (target != nullptr)
        SDL_DestroyRenderer(target);
    if (surface != nullptr)
        SDL_FreeSurface(surface);
}

int HeadlessBackend::runFrames(int count)
{
    int ran = 0;
    // Checked before each frame, so the frame that asks to quit is still counted, and a quit
    // already pending gives 0.
    while (ran < count && !running->quitRequested()) {
        fakeClock.tick();
        running->step();
        ++ran;
    }
    return ran;
}

void HeadlessBackend::draw()
{
    if (renderer)
        renderer->draw(*running);
}

bool HeadlessBackend::screenshot(const std::string& path)
{
    if (!renderer)
        return false;
    renderer->draw(*running);
    return renderer->savePng(path);
}

std::uint32_t HeadlessBackend::pixelAt(Vec2 p) const
{
    if (surface == nullptr)
        return 0;
    // Canvas points count from the centre with y upwards, surface pixels from the top left with y
    // downwards. On a 1920 by 1080 surface, (0, 0) lands on column 960, row 540.
    int x = static_cast<int>((canvasSize.x / 2 + p.x) * static_cast<float>(surface->w) / canvasSize.x);
    int y = static_cast<int>((canvasSize.y / 2 - p.y) * static_cast<float>(surface->h) / canvasSize.y);
    if (x < 0 || y < 0 || x >= surface->w || y >= surface->h)
        return 0;
    // Rows are `pitch` bytes apart, which may be more than the width times 4.
    const auto* row = static_cast<const Uint8*>(surface->pixels) + static_cast<std::ptrdiff_t>(y) * surface->pitch;
    const Uint8* px = row + x * 4; // RGBA32: bytes in R, G, B, A order
    // Bytes 0x10, 0x20, 0x30, 0xFF give 0x102030FF.
    return (std::uint32_t{px[0]} << 24) | (std::uint32_t{px[1]} << 16) | (std::uint32_t{px[2]} << 8) | px[3];
}

} // namespace engine::headless
