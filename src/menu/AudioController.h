// The game's one shared sound player: background music, one track at a
// time, and short effects by clip number, all silenced by one mute switch
// remembered in the stored preference "isMute". It lives on a top-level
// object placed in every scene; the first becomes `Instance` and is kept
// across scene changes, later duplicates destroy themselves.
#pragma once

#include "engine/Audio.h"
#include "engine/Controller.h"

#include <vector>

namespace Callbreak {

class AudioController : public engine::Controller {
public:
    // Effect numbers the game plays (the lists hold at least ten effects and
    // two tracks; 1, 3, 4 and 7 are not played by anything).
    static constexpr int clickSound = 0;
    static constexpr int cardLandsSound = 2;
    static constexpr int trickWonSound = 5;
    static constexpr int scorecardSound = 6;
    static constexpr int turnSound = 8;
    static constexpr int timeWarningSound = 9;
    static constexpr int menuMusic = 0;
    static constexpr int tableMusic = 1;

    // The shared instance; null before the first audio object has started
    // and after it is gone.
    static AudioController* Instance;

    // Scene data.
    std::vector<engine::AudioClipPtr> musicClips;
    std::vector<engine::AudioClipPtr> audioClips;
    // The player of the controller's own object, taken when it starts.
    engine::AudioSource* _musicSource = nullptr;
    // The player for effects (scene data).
    engine::AudioSource* _sfxSource = nullptr;
    bool isMute = false;

    void onStart() override;
    void onDestroy() override;

    // Every operation but UpdateMuteMusic does nothing while muted; a clip
    // number outside its list is logged and ignored.

    // Puts track `i` on the music player and plays it from the start.
    void PlayMusic(int i);
    // Plays effect `i` once on the effects player; effects overlap.
    void PlaySfx(int i);
    // Plays effect `i` once on `audioSource`, over whatever it plays.
    void PlayOneShot(engine::AudioSource& audioSource, int i);
    // Makes effect `i` the clip of `audioSource` and plays it from the
    // start, replacing what it was playing.
    void Play(engine::AudioSource& audioSource, int i);
    // Sets `isMute` and silences (or unsilences) the music player at once
    // without stopping the track.
    void UpdateMuteMusic(bool mute);

private:
    // The clip `i` of `clips`, or null (and a log line).
    engine::AudioClipPtr clipAt(const std::vector<engine::AudioClipPtr>& clips, int i, const char* list) const;
};

} // namespace Callbreak
