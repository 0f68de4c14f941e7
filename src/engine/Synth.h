// Sound synthesis for clips made at start-up: notes with a bell or pad
// timbre, and filtered noise hits. Deterministic: the same call gives the
// same samples.
#pragma once

#include "engine/Audio.h"

#include <string>
#include <vector>

namespace engine::synth {

enum class Timbre {
    Bell,  // bright attack, partials fading at different rates
    Pluck, // quick decay, warm
    Pad,   // slow attack and release, soft
    Tick,  // a very short click
};

struct Note {
    float frequency; // Hz
    float start;     // seconds from the start of the clip
    float length;    // seconds
    float volume = 0.5f;
};

// The frequency of a note by its distance in semitones from A4 (440 Hz).
float semitone(int fromA4);

// A clip `seconds` long holding `notes` in `timbre`; notes past the end are
// cut there with a short fade, so a clip meant to loop loops cleanly.
AudioClip notes(std::string name, const std::vector<Note>& notes, Timbre timbre, float seconds);

// A noise burst through a low-pass filter (`brightness` 0 dull .. 1 bright)
// with a fast decay, plus an optional low thump at `thumpFrequency` Hz.
AudioClip noiseHit(std::string name, float seconds, float brightness, float thumpFrequency, unsigned seed);

} // namespace engine::synth
