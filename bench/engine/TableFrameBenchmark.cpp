// Frames of the table scene "GamePlay": the per-frame work of a solo match
// in the middle of a trick (update, routines, tweens, layout; no drawing),
// and drawing one table frame into the headless surface and into a window
// (the window case needs a display; it is skipped without one).
#include "engine/headless/HeadlessBackend.h"
#include "engine/sdl/WindowBackend.h"
#include "online/Settings.h"
#include "scenes/Scenes.h"
#include "table/CallbreakController.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

using Callbreak::CallbreakController;
using Clock = std::chrono::steady_clock;

// Frames until `done`, at most a minute of the match.
bool runUntil(engine::headless::HeadlessBackend& backend, const std::function<bool()>& done)
{
    for (int frame = 0; frame < 60 * 60 && !done(); ++frame)
        backend.runFrames(1);
    return done();
}

bool midTrick()
{
    CallbreakController* table = CallbreakController::instance;
    return table != nullptr && table->currentCards.size() == 2;
}

bool dealt()
{
    CallbreakController* table = CallbreakController::instance;
    return table != nullptr && table->isBid;
}

void loadSoloTable(engine::Engine& engine, const scenes::SceneAssets& assets)
{
    Callbreak::Settings::isSinglePlayer = true;
    scenes::Services services;
    services.shuffleSeed = 3;
    scenes::registerScenes(engine, assets, services);
    engine.loadScene(scenes::tableScene);
}

// Reports the median of the timed frames, in milliseconds.
void reportMedian(benchmark::State& state, std::vector<double>& milliseconds)
{
    if (milliseconds.empty())
        return;
    std::nth_element(milliseconds.begin(), milliseconds.begin() + static_cast<std::ptrdiff_t>(milliseconds.size() / 2), milliseconds.end());
    state.counters["median_ms"] = milliseconds[milliseconds.size() / 2];
}

double since(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

// Draws once (text textures and scaled pictures are made then), then times
// one `draw` an iteration and reports their median.
void reportDrawMedian(benchmark::State& state, const std::function<void()>& draw)
{
    draw();
    std::vector<double> frames;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        draw();
        frames.push_back(since(start));
    }
    reportMedian(state, frames);
}

// 600 frames (10 s of the match) from the middle of the first trick: the
// turn ring counting down, the host's pacing, computer players' cards
// flying in, the trick swept away, the next one led.
void BM_TableFrameMidTrick(benchmark::State& state)
{
    engine::headless::HeadlessBackend backend;
    scenes::SceneAssets assets = scenes::makeAssets(backend.fonts());
    loadSoloTable(backend.engine(), assets);
    if (!runUntil(backend, midTrick)) {
        state.SkipWithError("the match did not reach the first trick");
        return;
    }
    std::vector<double> frames;
    int cardsPlayed = 0;
    std::size_t onTable = 2;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        backend.runFrames(1);
        frames.push_back(since(start));
        std::size_t now = CallbreakController::instance->currentCards.size();
        cardsPlayed += now > onTable ? static_cast<int>(now - onTable) : 0;
        onTable = now;
    }
    reportMedian(state, frames);
    // What the frames held: cards played onto the table meanwhile.
    state.counters["cards_played"] = cardsPlayed;
}
BENCHMARK(BM_TableFrameMidTrick)->Iterations(600)->Unit(benchmark::kMicrosecond);

// Drawing the table as the bid is chosen: the hand of 13, four seats, the
// bid panel over the middle.
void BM_TableDrawHeadless(benchmark::State& state)
{
    engine::headless::HeadlessBackend backend;
    scenes::SceneAssets assets = scenes::makeAssets(backend.fonts());
    loadSoloTable(backend.engine(), assets);
    if (!runUntil(backend, dealt)) {
        state.SkipWithError("the match was not dealt");
        return;
    }
    reportDrawMedian(state, [&backend] { backend.draw(); });
}
BENCHMARK(BM_TableDrawHeadless)->Unit(benchmark::kMillisecond);

// The same frame drawn and shown in a window (real clock; the deal comes
// after the host's first pause).
void BM_TableDrawWindow(benchmark::State& state)
{
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
        state.SkipWithError("no display");
        return;
    }
    engine::Preferences preferences;
    engine::sdl::WindowBackend backend("Callbreak table benchmark", preferences);
    if (!backend.ok()) {
        state.SkipWithError(backend.error().c_str());
        return;
    }
    scenes::SceneAssets assets = scenes::makeAssets(backend.fonts());
    loadSoloTable(backend.engine(), assets);
    Clock::time_point waited = Clock::now();
    while (!dealt() && since(waited) < 30000)
        backend.run(1);
    if (!dealt()) {
        state.SkipWithError("the match was not dealt");
        return;
    }
    reportDrawMedian(state, [&backend] { backend.draw(); });
}
BENCHMARK(BM_TableDrawWindow)->Unit(benchmark::kMillisecond);

} // namespace
