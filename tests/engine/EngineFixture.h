// An engine on a fake clock (60 frames a second) with silent sound, for
// tests that drive frames by hand.
#pragma once

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Time.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine::testing {

class EngineFixture : public ::testing::Test {
protected:
    // Where test controllers note their calls; declared before the engine so
    // that it outlives the controllers' last calls.
    std::vector<std::string> journal;
    FakeClock clock{1.0 / 60};
    SilentMixer mixer;
    // Pages the engine was asked to open; none really is.
    std::vector<std::string> openedPages;
    Engine engine{EngineConfig{.clock = &clock,
                               .mixer = &mixer,
                               .preferences = nullptr,
                               .pageOpener = [this](const std::string& url) {
                                   openedPages.push_back(url);
                                   return true;
                               }}};

    // Runs `count` frames of one clock step each.
    void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            clock.tick();
            engine.step();
        }
    }
    // Runs frames until `seconds` of clock time have passed.
    void run(double seconds) { frames(static_cast<int>(seconds / clock.stepSeconds() + 0.5)); }
    // A scene registered and loaded whose set-up is `setup`.
    void loadSceneWith(SceneSetup setup, std::string name = "Test")
    {
        engine.registerScene(name, std::move(setup));
        engine.loadScene(name);
    }
};

} // namespace engine::testing
