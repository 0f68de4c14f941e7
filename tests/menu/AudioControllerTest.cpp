// The shared audio controller: the stored mute switch, music and effects by
// number, the duplicate of a later scene, and the button click.
#include "engine/EngineFixture.h"

#include "account/PreferenceKeys.h"
#include "base/Log.h"
#include "engine/Preferences.h"
#include "menu/AudioController.h"
#include "menu/SFX.h"

namespace Callbreak {
namespace {

using namespace engine;

// The audio controller runs here in small scenes filled with silent clips, and the tests judge it
// by clip names, playing state and the mute flag. loadWithAudio builds such a scene and lets one
// frame pass. After that the controller is reached through the static Instance, which audio(),
// music() and effects() dereference, so a load has to come first. Clips are named after their
// position in the controller's lists, which shows what a sound number picked.
AudioClipPtr clipOf(std::string name, float seconds)
{
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    // The length in seconds becomes a count of samples at the clip's own default rate, with any
    // fraction cut off.
    clip->samples.assign(static_cast<std::size_t>(seconds * static_cast<float>(clip->sampleRate)), 0.0f);
    return clip;
}

class AudioControllerTest : public engine::testing::EngineFixture {
protected:
    // Instance is static and outlives the test. Left set, it could make the next test's controller
    // take itself for a later copy.
    void TearDown() override { AudioController::Instance = nullptr; }

    // A scene holding an audio object (music 0 and 1, ten short effects)
    // and a button with the click component.
    void loadWithAudio(const std::string& scene)
    {
        loadSceneWith([this](Node& root) {
            Node& audio = root.addChild("Audio");
            auto& controller = audio.addController<AudioController>();
            controller.musicClips = {clipOf("menu", 5), clipOf("table", 5)};
            for (int i = 0; i < 10; ++i)
                controller.audioClips.push_back(clipOf("effect " + std::to_string(i), 0.2f));
            // The effects source is the one wired up here; _musicSource is left to the controller.
            controller._sfxSource = &audio.addChild("Effects").addAudioSource();
            root.addChild("Button").addController<SFX>();
        }, scene);
        frames(1);
    }
    AudioController& audio() { return *AudioController::Instance; }
    AudioSource& music() { return *audio()._musicSource; }
    AudioSource& effects() { return *audio()._sfxSource; }
};

TEST_F(AudioControllerTest, StartingUnmutedPlaysTheMenuMusicAndEffects)
{
    loadWithAudio("Menu");
    ASSERT_NE(AudioController::Instance, nullptr);
    EXPECT_FALSE(audio().isMute);
    EXPECT_TRUE(music().isPlaying());
    EXPECT_EQ(music().clip->name, "menu");
    audio().PlaySfx(AudioController::scorecardSound);
    EXPECT_TRUE(effects().isPlaying());
    audio().PlayMusic(AudioController::tableMusic);
    EXPECT_EQ(music().clip->name, "table");
}

TEST_F(AudioControllerTest, StartingMutedPlaysNothingUntilTheNextTrackAfterUnmuting)
{
    // Stored before the load, because the controller takes up the switch when its scene starts.
    engine.preferences().setInt(IsMuteKey, 1);
    loadWithAudio("Menu");
    EXPECT_TRUE(audio().isMute);
    EXPECT_FALSE(music().isPlaying());
    audio().PlaySfx(AudioController::clickSound);
    audio().PlayMusic(AudioController::tableMusic);
    EXPECT_FALSE(effects().isPlaying());
    EXPECT_FALSE(music().isPlaying());

    // Nothing was started while muted, so there is no track to bring back. The request for the
    // table music was dropped, not kept for later.
    audio().UpdateMuteMusic(false);
    EXPECT_FALSE(music().isPlaying());
    audio().PlayMusic(AudioController::tableMusic);
    EXPECT_TRUE(music().isPlaying());
}

TEST_F(AudioControllerTest, MutingSilencesTheTrackWithoutStoppingIt)
{
    loadWithAudio("Menu");
    // One second into a clip of five, so the track cannot have ended by itself.
    run(1);
    audio().UpdateMuteMusic(true);
    EXPECT_TRUE(music().mute());
    EXPECT_TRUE(music().isPlaying()); // still running, silent
    audio().PlayMusic(AudioController::tableMusic);
    EXPECT_EQ(music().clip->name, "menu"); // no track change while muted
    audio().UpdateMuteMusic(false);
    EXPECT_FALSE(music().mute());
    EXPECT_EQ(music().clip->name, "menu");
}

TEST_F(AudioControllerTest, TheToggleClickIsHeardTurningSoundOnButNotOff)
{
    loadWithAudio("Menu");
    SFX& click = *engine.findObject("Button")->getController<SFX>();
    // The menu's toggle stores the switch, updates the controller, clicks.
    audio().UpdateMuteMusic(true);
    // The click follows the update, so it meets the new state: silent after muting, heard after
    // unmuting. In the opposite order the two results would swap.
    click.PlayOneShot();
    EXPECT_FALSE(click.source->isPlaying());
    audio().UpdateMuteMusic(false);
    click.PlayOneShot();
    EXPECT_TRUE(click.source->isPlaying());
}

TEST_F(AudioControllerTest, PlayReplacesWhatASourcePlaysAndOneShotsOverlap)
{
    loadWithAudio("Menu");
    AudioSource& seat = engine.sceneRoot().addChild("Seat").addAudioSource();
    audio().Play(seat, AudioController::turnSound);
    EXPECT_EQ(seat.clip->name, "effect 8");
    audio().Play(seat, AudioController::timeWarningSound);
    EXPECT_EQ(seat.clip->name, "effect 9");
    // Longer than the 0.2 s effect, so the source is idle and the one-shot below is what makes it
    // play again.
    run(0.3);
    EXPECT_FALSE(seat.isPlaying());
    audio().PlayOneShot(seat, AudioController::cardLandsSound);
    EXPECT_TRUE(seat.isPlaying());
    EXPECT_EQ(seat.clip->name, "effect 9"); // a one-shot leaves the clip alone

    // Capturing starts here, so the full list of lines can be compared.
    base::LogCapture log;
    // The ten effects are numbered 0 to 9, so 10 is the first number past the end, and -1 lies
    // before the first track. Both are logged and otherwise ignored.
    audio().PlaySfx(10);
    audio().PlayMusic(-1);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"audio: no effect clip 10", "audio: no music clip -1"}));
}

TEST_F(AudioControllerTest, ALaterScenesCopyDestroysItselfAndTheFirstPlaysOn)
{
    loadWithAudio("Menu");
    // Kept from before the second load, to show that the same object survives the change of scene.
    AudioController* first = AudioController::Instance;
    run(1);
    loadWithAudio("Table");
    EXPECT_EQ(AudioController::Instance, first);
    // Hanging under the kept root is what carries the object over when the scene is replaced.
    EXPECT_EQ(first->node().parent(), &engine.keptRoot());
    EXPECT_TRUE(first->_musicSource->isPlaying());
    // Only the kept object is left; the new scene's copy has gone.
    int copies = 0;
    // The comparison adds 1 for a node with a controller and 0 for others.
    engine.forEachDrawn([&](Node& node) { copies += node.getController<AudioController>() != nullptr; });
    EXPECT_EQ(copies, 1);
}

} // namespace
} // namespace Callbreak
