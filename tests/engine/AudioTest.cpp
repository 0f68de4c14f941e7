// Sound sources: is-playing follows the clip lengths on the engine clock.
#include "EngineFixture.h"

namespace engine::testing {
namespace {

// A silent clip with as many samples as its own rate needs for the given length, since the length
// is what decides how long a source plays.
AudioClipPtr clipOf(float seconds)
{
    auto clip = std::make_shared<AudioClip>();
    clip->samples.assign(static_cast<std::size_t>(seconds * static_cast<float>(clip->sampleRate)), 0.0f);
    return clip;
}

class AudioTest : public EngineFixture {
protected:
    void SetUp() override
    {
        loadSceneWith([](Node& root) { root.addChild("speaker").addAudioSource(); });
        source = engine.findObject("speaker")->audioSource.get();
    }
    // Not owned: it points into the scene loaded in SetUp and is valid as long as that scene is.
    AudioSource* source = nullptr;
};

TEST_F(AudioTest, ASourcePlaysForItsClipsLength)
{
    source->clip = clipOf(0.5f);
    EXPECT_FALSE(source->isPlaying());
    source->play();
    EXPECT_TRUE(source->isPlaying());
    // 0.4 seconds is 24 frames, short of the clip's 30; the 12 frames after that go past its end.
    run(0.4);
    EXPECT_TRUE(source->isPlaying());
    run(0.2);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTest, SoundRunsInRealTimeWhateverTheTimeScale)
{
    engine.setTimeScale(0);
    source->clip = clipOf(0.5f);
    source->play();
    run(0.6);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTest, OneShotsOverlapAndStopEndsEverything)
{
    source->playOneShot(clipOf(1));
    run(0.5);
    source->playOneShot(clipOf(1));
    // Now at 1.2 seconds: the first shot ended at 1.0, the second lasts until 1.5.
    run(0.7);
    EXPECT_TRUE(source->isPlaying()); // the second still sounds
    source->stop();
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTest, LoopsSoundUntilStoppedAndMuteKeepsThemPlaying)
{
    source->clip = clipOf(0.1f);
    source->loop = true;
    source->play();
    source->setMute(true);
    // Twenty times the clip's length, so only the loop can keep it playing.
    run(2);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_TRUE(source->mute());
    source->stop();
    EXPECT_FALSE(source->isPlaying());
}

} // namespace
} // namespace engine::testing
