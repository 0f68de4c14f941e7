// Converting clips to mixer chunks and mapping voices to channels.
#include "engine/sdl/SdlMixer.h"

#include "base/Log.h"

#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

namespace engine::sdl {

namespace {
// The limit on voices sounding at once, as each playing voice holds one channel.
constexpr int channels = 32;
}

SdlMixer::SdlMixer()
{
    // Signed 16-bit stereo at 44100 Hz is the layout chunkOf() builds by hand, and raw chunks are
    // not converted on play, so the two must change together.
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        base::Log::write("audio: cannot open the device: ", Mix_GetError());
        return;
    }
    Mix_AllocateChannels(channels);
    open = true;
}

SdlMixer::~SdlMixer()
{
    if (!open)
        return;
    // A playing channel still reads its chunk's samples, so playback halts before the chunks are
    // freed, and the device closes last.
    Mix_HaltChannel(-1);
    for (auto& [clip, converted] : chunks)
        Mix_FreeChunk(converted.chunk);
    Mix_CloseAudio();
}

Mix_Chunk* SdlMixer::chunkOf(const AudioClip& clip)
{
    if (auto it = chunks.find(&clip); it != chunks.end())
        return it->second.chunk;
    // Clips are made at 44.1 kHz, the device's rate; others are resampled
    // by nearest sample, enough for short effects.
    double ratio = static_cast<double>(clip.sampleRate) / 44100.0;
    // A 22050 Hz clip of 1000 samples has ratio 0.5 and gives 2000 frames; frame 5 then reads
    // sample 2. The clip must not be empty, which start() checks, since size() - 1 would wrap
    // below.
    std::size_t frames = static_cast<std::size_t>(static_cast<double>(clip.samples.size()) / ratio);
    Converted converted;
    converted.samples.resize(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        float s = clip.samples[std::min(clip.samples.size() - 1, static_cast<std::size_t>(static_cast<double>(i) * ratio))];
        auto value = static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767));
        converted.samples[2 * i] = converted.samples[2 * i + 1] = value;
    }
    // The chunk points into `samples` without copying. Moving the vector into the map keeps its
    // buffer, so the pointer stays valid, but the vector must not be resized afterwards.
    converted.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(converted.samples.data()),
                                        static_cast<Uint32>(converted.samples.size() * sizeof(std::int16_t)));
    if (converted.chunk == nullptr)
        return nullptr;
    return chunks.emplace(&clip, std::move(converted)).first->second.chunk;
}

int SdlMixer::channelOf(std::uint64_t voice) const
{
    for (auto& [channel, owner] : channelVoice)
        if (owner == voice)
            return channel;
    return -1;
}

void SdlMixer::start(std::uint64_t voice, const AudioClip& clip, bool loop, float volume)
{
    if (!open || clip.samples.empty())
        return;
    Mix_Chunk* chunk = chunkOf(clip);
    if (chunk == nullptr)
        return;
    int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0)
        return; // every channel busy: this sound is dropped
    Mix_Volume(channel, static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
    // Overwriting the entry forgets a voice that ended by itself here: if voice 7 finished on
    // channel 3 and voice 9 took it over, stop(7) finds no channel and leaves 9 playing.
    channelVoice[channel] = voice;
}

void SdlMixer::stop(std::uint64_t voice)
{
    int channel = channelOf(voice);
    if (channel < 0)
        return;
    Mix_HaltChannel(channel);
    channelVoice.erase(channel);
}

void SdlMixer::setVolume(std::uint64_t voice, float volume)
{
    int channel = channelOf(voice);
    if (channel >= 0)
        Mix_Volume(channel, static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
}

} // namespace engine::sdl
