// The synthesised clips: as many as the audio controller numbers, short
// effects, long loops that start and end at rest, never clipped or silent.
#include "scenes/Sounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace scenes {
namespace {

float peak(const engine::AudioClip& clip)
{
    float highest = 0;
    for (float s : clip.samples)
        highest = std::max(highest, std::abs(s));
    return highest;
}

TEST(SoundsTest, EffectsAreShortAndAudibleAndMusicLoopsCleanly)
{
    Sounds sounds = makeSounds();
    ASSERT_GE(sounds.musicClips.size(), 2u);
    ASSERT_GE(sounds.audioClips.size(), 10u);
    for (const auto& effect : sounds.audioClips) {
        EXPECT_GT(effect->length(), 0.02f) << effect->name;
        EXPECT_LT(effect->length(), 1.5f) << effect->name;
        EXPECT_GT(peak(*effect), 0.1f) << effect->name;
        EXPECT_LE(peak(*effect), 1.0f) << effect->name;
    }
    for (const auto& music : sounds.musicClips) {
        EXPECT_GT(music->length(), 8.0f) << music->name;
        EXPECT_LE(peak(*music), 1.0f) << music->name;
        EXPECT_GT(peak(*music), 0.1f) << music->name;
        EXPECT_LT(std::abs(music->samples.front()), 0.01f) << music->name;
        EXPECT_LT(std::abs(music->samples.back()), 0.01f) << music->name;
    }
}

} // namespace
} // namespace scenes
