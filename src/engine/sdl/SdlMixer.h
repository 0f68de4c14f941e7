// Sound through SDL_mixer: each voice plays on a mixer channel. A clip is
// converted once, on its first play, and must outlive the mixer (the clips
// are made at start-up and kept for the whole run).
#pragma once

#include "engine/Audio.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct Mix_Chunk;

namespace engine::sdl {

class SdlMixer final : public AudioMixer {
public:
    // Opens the audio device; when that fails (`ok()` false) every call
    // does nothing, as the silent mixer would.
    SdlMixer();
    ~SdlMixer() override;
    SdlMixer(const SdlMixer&) = delete;
    SdlMixer& operator=(const SdlMixer&) = delete;

    bool ok() const { return open; }
    void start(std::uint64_t voice, const AudioClip& clip, bool loop, float volume) override;
    void stop(std::uint64_t voice) override;
    void setVolume(std::uint64_t voice, float volume) override;

private:
    struct Converted {
        std::vector<std::int16_t> samples; // stereo, interleaved
        Mix_Chunk* chunk;
    };
    Mix_Chunk* chunkOf(const AudioClip& clip);
    int channelOf(std::uint64_t voice) const;

    bool open = false;
    std::map<const AudioClip*, Converted> chunks;
    std::map<int, std::uint64_t> channelVoice;
};

} // namespace engine::sdl
