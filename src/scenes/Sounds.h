// The game's music and effects, synthesised at start-up, in the clip
// numbers the audio controller plays them by.
#pragma once

#include "engine/Audio.h"

#include <vector>

namespace scenes {

struct Sounds {
    // 0 the menu loop, 1 the table loop.
    std::vector<engine::AudioClipPtr> musicClips;
    // 0 click, 1 pop, 2 card landing, 3 swish, 4 coins, 5 trick won,
    // 6 scorecard, 7 refusal, 8 turn chime, 9 time warning.
    std::vector<engine::AudioClipPtr> audioClips;
};

Sounds makeSounds();

} // namespace scenes
