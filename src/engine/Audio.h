// Sound: clips of samples, sources on nodes, and the mixer a backend plays
// them through. Whether a source is sounding is decided here, from the clip
// lengths and the engine's real time, so a silent headless mixer answers
// exactly as the speakers would.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Node;

struct AudioClip {
    std::string name;
    int sampleRate = 44100;
    // Mono samples from -1 to 1.
    std::vector<float> samples;
    float length() const { return samples.empty() ? 0 : static_cast<float>(samples.size()) / static_cast<float>(sampleRate); }
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

// What a backend does with sound. Voice ids are never reused.
class AudioMixer {
public:
    virtual ~AudioMixer() = default;
    virtual void start(std::uint64_t voice, const AudioClip& clip, bool loop, float volume) = 0;
    virtual void stop(std::uint64_t voice) = 0;
    virtual void setVolume(std::uint64_t voice, float volume) = 0;
};

// Plays nothing; the headless backend and tests use it.
class SilentMixer final : public AudioMixer {
public:
    void start(std::uint64_t, const AudioClip&, bool, float) override {}
    void stop(std::uint64_t) override {}
    void setVolume(std::uint64_t, float) override {}
};

// The engine's sound service: voices with their start times.
class AudioSystem {
public:
    AudioSystem(AudioMixer& output, const double& realTime) : mixer(output), now(realTime) {}

    std::uint64_t play(const AudioClip& clip, bool loop, float volume);
    void stop(std::uint64_t voice);
    void setVolume(std::uint64_t voice, float volume);
    // True while the voice's clip has not run to its end (a looping voice
    // sounds until stopped).
    bool isSounding(std::uint64_t voice) const;
    // Silences everything without stopping it.
    void setMasterMute(bool muted);
    bool masterMute() const { return muted; }

private:
    struct Voice {
        std::uint64_t id;
        double startedAt;
        double length;
        bool loop;
        float volume;
    };
    void forgetFinished();

    AudioMixer& mixer;
    const double& now;
    std::vector<Voice> voices;
    std::uint64_t nextVoice = 1;
    bool muted = false;
};

// A sound source on a node: one clip for play and stop, any number of
// overlapping one-shots.
struct AudioSource {
    explicit AudioSource(Node& owner) : node(owner) {}
    ~AudioSource();

    AudioClipPtr clip;
    bool loop = false;
    float volume = 1;

    void play();
    void stop();
    // Plays `oneShot` over whatever sounds; stop() ends it too.
    void playOneShot(const AudioClipPtr& oneShot, float volumeScale = 1);
    // True while the clip or a one-shot sounds.
    bool isPlaying() const;
    bool mute() const { return muted; }
    void setMute(bool value);

private:
    AudioSystem* system() const;
    Node& node;
    std::vector<std::uint64_t> voices;
    bool muted = false;
};

} // namespace engine
