// Additive notes and filtered noise.
#include "engine/Synth.h"

#include "base/Random.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine::synth {

namespace {

// Computes audio clips sample by sample from sine waves and random noise. A note clip starts as
// silence; each note adds its wave, shaped by an envelope and an end fade, and the finished sum is
// squeezed into -1..1. A noise clip is written in one pass from a seeded generator.
constexpr int rate = 44100;
constexpr float twoPi = 2 * std::numbers::pi_v<float>;

float envelope(Timbre timbre, float t, float length)
{
    switch (timbre) {
    // Decay is scaled to the note's length, so about 3% (e^-3.5) is left at the end of a bell. The
    // 0.05 floor avoids dividing by zero.
    case Timbre::Bell: return std::min(1.0f, t / 0.004f) * std::exp(-t * 3.5f / std::max(length, 0.05f));
    case Timbre::Pluck: return std::min(1.0f, t / 0.006f) * std::exp(-t * 6.0f / std::max(length, 0.05f));
    case Timbre::Pad: {
        float attack = std::min(1.0f, t / 0.25f);
        float release = std::clamp((length - t) / 0.3f, 0.0f, 1.0f);
        return attack * release;
    }
    case Timbre::Tick: return std::exp(-t * 120.0f);
    }
    return 0;
}

float wave(Timbre timbre, float frequency, float t)
{
    // The weights in each timbre below add up to 1, so the wave stays within -1..1 before envelope
    // and volume.
    float phase = twoPi * frequency * t;
    switch (timbre) {
    case Timbre::Bell:
        return 0.6f * std::sin(phase) + 0.25f * std::sin(2.76f * phase) * std::exp(-t * 6) +
               0.15f * std::sin(5.4f * phase) * std::exp(-t * 12);
    case Timbre::Pluck: return 0.7f * std::sin(phase) + 0.2f * std::sin(2 * phase) + 0.1f * std::sin(3 * phase);
    // The second sine is 0.3% sharp, so the two drift in and out of step, about 1.3 times a second
    // at 440 Hz.
    case Timbre::Pad: return 0.5f * std::sin(phase) + 0.3f * std::sin(phase * 1.003f) + 0.2f * std::sin(2 * phase);
    case Timbre::Tick: return std::sin(phase);
    }
    return 0;
}

} // namespace

float semitone(int fromA4) { return 440.0f * std::pow(2.0f, static_cast<float>(fromA4) / 12.0f); }

AudioClip notes(std::string name, const std::vector<Note>& list, Timbre timbre, float seconds)
{
    AudioClip clip;
    clip.name = std::move(name);
    clip.sampleRate = rate;
    clip.samples.assign(static_cast<std::size_t>(seconds * rate), 0.0f);
    const float total = static_cast<float>(clip.samples.size());
    for (const Note& note : list) {
        auto first = static_cast<std::size_t>(std::max(0.0f, note.start * rate));
        // A note that starts past the clip's end gets `last` no greater than `first` and adds
        // nothing.
        auto last = static_cast<std::size_t>(std::min(total, (note.start + note.length) * rate));
        for (std::size_t i = first; i < last; ++i) {
            float t = static_cast<float>(i) / rate - note.start;
            // 5 ms fade at the note's end and the clip's end: no clicks.
            float tail = std::min({1.0f, (note.length - t) / 0.005f, (seconds - static_cast<float>(i) / rate) / 0.005f});
            clip.samples[i] += note.volume * envelope(timbre, t, note.length) * wave(timbre, note.frequency, t) * tail;
        }
    }
    for (float& s : clip.samples)
        s = std::tanh(s); // soft limit where notes pile up
    return clip;
}

AudioClip noiseHit(std::string name, float seconds, float brightness, float thumpFrequency, unsigned seed)
{
    AudioClip clip;
    clip.name = std::move(name);
    clip.sampleRate = rate;
    clip.samples.resize(static_cast<std::size_t>(seconds * rate));
    base::Random noise(seed);
    float filtered = 0;
    // The share of the gap to the new random value closed per sample: 0.05 at brightness 0 keeps
    // mostly slow movement, 0.95 at 1 lets nearly all the noise through.
    float smoothing = 0.05f + 0.9f * std::clamp(brightness, 0.0f, 1.0f);
    for (std::size_t i = 0; i < clip.samples.size(); ++i) {
        float t = static_cast<float>(i) / rate;
        filtered += smoothing * (noise.Range(-1.0f, 1.0f) - filtered);
        float decay = std::exp(-t * 40.0f) * std::min(1.0f, t / 0.001f);
        float thump = thumpFrequency > 0 ? 0.6f * std::sin(twoPi * thumpFrequency * t) * std::exp(-t * 30.0f) : 0;
        float tail = std::min(1.0f, (seconds - t) / 0.005f);
        clip.samples[i] = 0.8f * (filtered * decay + thump) * tail;
    }
    return clip;
}

} // namespace engine::synth
