// Voice bookkeeping of the sound service and the node's sound source.
#include "engine/Audio.h"

#include "engine/Engine.h"
#include "engine/Node.h"

#include <algorithm>

namespace engine {

std::uint64_t AudioSystem::play(const AudioClip& clip, bool loop, float volume)
{
    // Clips that end by themselves are removed only here, which keeps the list from growing with
    // every sound played.
    forgetFinished();
    std::uint64_t id = nextVoice++;
    voices.push_back({id, now, clip.length(), loop, volume});
    // The mixer gets 0 under master mute while the voice keeps its real volume, which
    // setMasterMute(false) restores.
    mixer.start(id, clip, loop, muted ? 0 : volume);
    return id;
}

void AudioSystem::stop(std::uint64_t voice)
{
    auto it = std::find_if(voices.begin(), voices.end(), [&](const Voice& v) { return v.id == voice; });
    // Sources may still hold ids of voices already forgotten; stopping those does nothing.
    if (it == voices.end())
        return;
    voices.erase(it);
    mixer.stop(voice);
}

void AudioSystem::setVolume(std::uint64_t voice, float volume)
{
    for (auto& v : voices)
        if (v.id == voice) {
            v.volume = volume;
            mixer.setVolume(voice, muted ? 0 : volume);
        }
}

bool AudioSystem::isSounding(std::uint64_t voice) const
{
    return std::any_of(voices.begin(), voices.end(), [&](const Voice& v) {
        // `now` refers to the engine's clock, so it is always current: a 2 s clip started at 10
        // sounds at 11.9 but not at 12.
        return v.id == voice && (v.loop || now - v.startedAt < v.length);
    });
}

void AudioSystem::setMasterMute(bool value)
{
    muted = value;
    for (auto& v : voices)
        mixer.setVolume(v.id, muted ? 0 : v.volume);
}

void AudioSystem::forgetFinished()
{
    std::erase_if(voices, [&](const Voice& v) { return !v.loop && now - v.startedAt >= v.length; });
}

AudioSource::~AudioSource() { stop(); }

AudioSystem* AudioSource::system() const
{
    Engine* running = node.engine();
    return running ? &running->audio() : nullptr;
}

void AudioSource::play()
{
    AudioSystem* audio = system();
    if (audio == nullptr || !clip)
        return;
    // One-shots share `voices` with the clip, so restarting the clip ends them too.
    stop();
    // A muted source still starts its voice, at volume 0, so isPlaying() holds and setMute(false)
    // can raise it later.
    voices.push_back(audio->play(*clip, loop, muted ? 0 : volume));
}

void AudioSource::stop()
{
    if (AudioSystem* audio = system())
        for (auto voice : voices)
            audio->stop(voice);
    voices.clear();
}

void AudioSource::playOneShot(const AudioClipPtr& oneShot, float volumeScale)
{
    AudioSystem* audio = system();
    if (audio == nullptr || !oneShot)
        return;
    // Drops the ids of ended voices, as a source that plays only one-shots may never call stop().
    std::erase_if(voices, [&](std::uint64_t v) { return !audio->isSounding(v); });
    voices.push_back(audio->play(*oneShot, false, muted ? 0 : volume * volumeScale));
}

bool AudioSource::isPlaying() const
{
    AudioSystem* audio = system();
    return audio != nullptr && std::any_of(voices.begin(), voices.end(), [&](std::uint64_t v) { return audio->isSounding(v); });
}

void AudioSource::setMute(bool value)
{
    muted = value;
    if (AudioSystem* audio = system())
        for (auto voice : voices)
            audio->setVolume(voice, muted ? 0 : volume);
}

} // namespace engine
