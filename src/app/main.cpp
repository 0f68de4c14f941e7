// The program `callbreak`: a scene in a window, or headless for a number of
// frames with a screenshot at the end.
#include "base/Log.h"
#include "engine/Preferences.h"
#include "engine/headless/HeadlessBackend.h"
#include "engine/sdl/WindowBackend.h"
#include "scenes/Scenes.h"

#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace {

struct Options {
    bool headless = false;
    bool listScenes = false;
    std::string scene;
    std::optional<int> frames; // headless: 60 unless given; a window runs until closed
    std::string screenshot;
};

constexpr const char* usage =
    "usage: callbreak [--scene NAME] [--frames N] [--screenshot FILE.png]\n"
    "       callbreak --headless --scene NAME [--frames N] [--screenshot FILE.png]\n"
    "       callbreak --list-scenes\n";

std::optional<Options> parse(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        auto value = [&]() -> std::optional<std::string_view> {
            if (i + 1 >= argc)
                return std::nullopt;
            return std::string_view(argv[++i]);
        };
        if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--list-scenes") {
            options.listScenes = true;
        } else if (arg == "--scene") {
            auto v = value();
            if (!v)
                return std::nullopt;
            options.scene = *v;
        } else if (arg == "--frames") {
            auto v = value();
            if (!v)
                return std::nullopt;
            int count = 0;
            auto [end, error] = std::from_chars(v->data(), v->data() + v->size(), count);
            if (error != std::errc() || end != v->data() + v->size() || count < 0)
                return std::nullopt;
            options.frames = count;
        } else if (arg == "--screenshot") {
            auto v = value();
            if (!v)
                return std::nullopt;
            options.screenshot = *v;
        } else {
            return std::nullopt;
        }
    }
    return options;
}

bool load(engine::Engine& engine, const Options& options)
{
    if (options.scene.empty())
        return engine.loadScene(0);
    if (engine.loadScene(options.scene))
        return true;
    std::fprintf(stderr, "callbreak: no scene named \"%s\" (see --list-scenes)\n", options.scene.c_str());
    return false;
}

int runHeadless(const Options& options)
{
    // Headless runs keep their preferences in memory: a test or a bot never
    // touches the player's file.
    engine::headless::HeadlessBackend backend;
    if (!backend.ok()) {
        std::fprintf(stderr, "callbreak: %s\n", backend.error().c_str());
        return 1;
    }
    scenes::SceneAssets assets = scenes::makeAssets(backend.fonts());
    scenes::registerScenes(backend.engine(), assets);
    if (!load(backend.engine(), options))
        return 2;
    backend.runFrames(options.frames.value_or(60));
    if (!options.screenshot.empty() && !backend.screenshot(options.screenshot)) {
        std::fprintf(stderr, "callbreak: cannot write %s\n", options.screenshot.c_str());
        return 1;
    }
    return 0;
}

int runWindow(const Options& options)
{
    engine::Preferences preferences(engine::Preferences::defaultFile());
    engine::sdl::WindowBackend backend("Callbreak", preferences);
    if (!backend.ok()) {
        std::fprintf(stderr, "callbreak: %s\n", backend.error().c_str());
        return 1;
    }
    scenes::SceneAssets assets = scenes::makeAssets(backend.fonts());
    scenes::registerScenes(backend.engine(), assets);
    if (!load(backend.engine(), options))
        return 2;
    backend.run(options.frames);
    if (!options.screenshot.empty() && !backend.screenshot(options.screenshot)) {
        std::fprintf(stderr, "callbreak: cannot write %s\n", options.screenshot.c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    auto options = parse(argc, argv);
    if (!options) {
        std::fputs(usage, stderr);
        return 2;
    }
    if (options->listScenes) {
        engine::FakeClock clock;
        engine::SilentMixer mixer;
        engine::Engine engine({.clock = &clock, .mixer = &mixer, .preferences = nullptr, .pageOpener = {}});
        scenes::SceneAssets assets;
        scenes::registerScenes(engine, assets);
        for (const auto& name : engine.sceneNames())
            std::printf("%s\n", name.c_str());
        return 0;
    }
    return options->headless ? runHeadless(*options) : runWindow(*options);
}
