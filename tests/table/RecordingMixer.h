// A mixer that plays nothing and notes the name of every clip started, in
// order, so that a test can ask which sound a table event played.
#pragma once

#include "engine/Audio.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Callbreak::testing {

class RecordingMixer final : public engine::AudioMixer {
public:
    std::vector<std::string> started;

    void start(std::uint64_t, const engine::AudioClip& clip, bool, float) override { started.push_back(clip.name); }
    void stop(std::uint64_t) override {}
    void setVolume(std::uint64_t, float) override {}

    long count(const std::string& name) const { return std::count(started.begin(), started.end(), name); }
};

} // namespace Callbreak::testing
