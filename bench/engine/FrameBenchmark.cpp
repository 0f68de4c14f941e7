// One frame of a busy scene on the headless backend: a few hundred nodes
// (card faces, avatars, labels, a radial fill) with tweens running, updated
// and then drawn into the 1920 x 1080 software surface.
#include "engine/headless/HeadlessBackend.h"
#include "engine/sdl/Art.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace engine;

// Builds one synthetic scene for two benchmarks: the first times a frame's update plus its draw,
// the second the update alone, so at 300 cards the gap between them is roughly the cost of
// drawing. Both register the builder as a scene callback, load that scene and start endless scale
// tweens before their timed loop begins. The callbacks hold references to locals of the benchmark,
// so the scene may be loaded only while that function runs.
void buildBusyScene(Node& root, const sdl::GeneratedArt& art, int cards)
{
    Node& felt = root.addChild("felt");
    felt.size = {1920, 1080};
    felt.addImage().sprite = art.felt;
    for (int i = 0; i < cards; ++i) {
        Node& card = root.addChild("card" + std::to_string(i));
        card.size = {120, 168};
        // Twenty cards to a row, 90 apart at a width of 120, so neighbours overlap and the draw
        // has to blend. Card 25 is column 5, row 1: x = 5 * 90 - 860 = -410, y = 60 - 400 = -340.
        card.localPosition = {static_cast<float>(i % 20) * 90 - 860, static_cast<float>(i / 20) * 60 - 400, 0};
        card.localEulerAngles.z = static_cast<float>(i % 7) - 3;
        card.addImage().sprite = art.cardFaces[static_cast<std::size_t>(i % 52)];
        card.addButton();
        if (i % 4 == 0) {
            Node& label = card.addChild("label");
            label.size = {120, 30};
            label.addText().text = "Card " + std::to_string(i % 13);
        }
    }
    for (int i = 0; i < 8; ++i) {
        Node& avatar = root.addChild("avatar" + std::to_string(i));
        avatar.size = {120, 120};
        avatar.localPosition = {static_cast<float>(i) * 200 - 700, 420, 0};
        avatar.addImage().sprite = art.avatars[static_cast<std::size_t>(i)];
        Node& ring = avatar.addChild("ring");
        ring.size = {150, 150};
        auto& image = ring.addImage();
        image.sprite = art.ring;
        image.fillMethod = FillMethod::Radial360;
        image.fillAmount = 0.6f;
    }
}

void BM_HeadlessFrame(benchmark::State& state)
{
    headless::HeadlessBackend backend;
    if (!backend.ok()) {
        state.SkipWithError(backend.error().c_str());
        return;
    }
    auto art = sdl::generateArt(backend.fonts());
    int cards = static_cast<int>(state.range(0));
    backend.engine().registerScene("Busy", [&](Node& root) { buildBusyScene(root, art, cards); });
    backend.engine().loadScene("Busy");
    Node& root = backend.engine().sceneRoot();
    // Child 0 is the felt, so the walk starts at 1. With 100 cards the root has 1 + 100 + 8 = 109
    // children, and 36 of them get a tween.
    for (std::size_t i = 1; i < root.childCount(); i += 3)
        backend.engine().tweens().scale(root.child(i), 1.1f, 0.6f).setLoops(-1, LoopType::Yoyo);
    // Steady state: text textures and scaled pictures made once, tweened
    // pictures settled on the general path.
    for (int i = 0; i < 5; ++i) {
        backend.runFrames(1);
        backend.draw();
    }
    std::size_t nodes = 0;
    // Counted once outside the timed loop, so that the walk adds nothing to the measured time.
    backend.engine().forEachDrawn([&](Node&) { ++nodes; });
    for (auto _ : state) {
        backend.runFrames(1);
        backend.draw();
    }
    state.counters["nodes"] = static_cast<double>(nodes);
    // A rate counter is divided by the measured time: 600 iterations in 3 s are reported as 200.
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessFrame)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);

void BM_UpdateOnly(benchmark::State& state)
{
    headless::HeadlessBackend backend;
    auto art = sdl::generateArt(backend.fonts());
    backend.engine().registerScene("Busy", [&](Node& root) { buildBusyScene(root, art, 300); });
    backend.engine().loadScene("Busy");
    Node& root = backend.engine().sceneRoot();
    for (std::size_t i = 1; i < root.childCount(); i += 3)
        backend.engine().tweens().scale(root.child(i), 1.1f, 0.6f).setLoops(-1, LoopType::Yoyo);
    for (auto _ : state)
        backend.runFrames(1);
}
BENCHMARK(BM_UpdateOnly)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
