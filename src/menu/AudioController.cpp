/*
 * Plays numbered clips through engine audio sources, with one flag deciding whether a request
 * sounds. A play request tests that flag, fetches its clip through clipAt(), which turns a bad
 * number into null, and hands it to a source. onStart() has to run before music can play, because
 * it creates the music source and loads the stored flag.
 */
#include "menu/AudioController.h"

#include "account/PreferenceKeys.h"
#include "base/Log.h"
#include "engine/Engine.h"
#include "engine/Preferences.h"

namespace Callbreak {

AudioController* AudioController::Instance = nullptr;

void AudioController::onStart()
{
    _musicSource = &node().addAudioSource();
    isMute = engine().preferences().getInt(IsMuteKey) == 1;
    // Applied before PlayMusic() below, which reads the flag to decide whether to start the track.
    UpdateMuteMusic(isMute);
    if (Instance != nullptr && Instance != this) {
        // A later scene's copy: the first one plays on.
        engine().destroy(node());
        return;
    }
    Instance = this;
    PlayMusic(menuMusic);
    engine().keepAcrossScenes(node());
}

void AudioController::onDestroy()
{
    // A duplicate is destroyed too, and it must not clear the pointer to the instance that plays
    // on.
    if (Instance == this)
        Instance = nullptr;
}

engine::AudioClipPtr AudioController::clipAt(const std::vector<engine::AudioClipPtr>& clips, int i, const char* list) const
{
    if (i < 0 || i >= static_cast<int>(clips.size())) {
        base::Log::write("audio: no ", list, " clip ", i);
        return nullptr;
    }
    return clips[static_cast<std::size_t>(i)];
}

void AudioController::PlayMusic(int i)
{
    if (isMute || _musicSource == nullptr)
        return;
    if (auto track = clipAt(musicClips, i, "music")) {
        _musicSource->clip = std::move(track);
        _musicSource->loop = true;
        _musicSource->play();
    }
}

void AudioController::PlaySfx(int i)
{
    if (!isMute && _sfxSource != nullptr)
        PlayOneShot(*_sfxSource, i);
}

// Leaves the source's own clip and loop setting alone, unlike Play().
void AudioController::PlayOneShot(engine::AudioSource& audioSource, int i)
{
    if (isMute)
        return;
    if (auto effect = clipAt(audioClips, i, "effect"))
        audioSource.playOneShot(effect);
}

void AudioController::Play(engine::AudioSource& audioSource, int i)
{
    if (isMute)
        return;
    if (auto effect = clipAt(audioClips, i, "effect")) {
        audioSource.clip = std::move(effect);
        audioSource.loop = false;
        audioSource.play();
    }
}

void AudioController::UpdateMuteMusic(bool mute)
{
    isMute = mute;
    if (_musicSource != nullptr)
        _musicSource->setMute(mute);
}

} // namespace Callbreak
