// What each clip sounds like.
#include "scenes/Sounds.h"

#include "engine/Synth.h"

#include <memory>

namespace scenes {

using namespace engine::synth;

namespace {

// Moves the clip into shared storage without copying its samples; from then on it is read-only for
// all holders.
engine::AudioClipPtr share(engine::AudioClip clip) { return std::make_shared<const engine::AudioClip>(std::move(clip)); }

// Notes by semitones from A4.
float n(int fromA4) { return semitone(fromA4); }

// A four-chord loop of `seconds`: pad chords and a plucked melody line.
engine::AudioClip loop(std::string name, const int (&chords)[4][3], const int (&melody)[16], float seconds)
{
    std::vector<Note> pads, line;
    // Each chord fills one bar and four melody steps. A 9.6 second loop has bars of 2.4 seconds
    // and steps of 0.6.
    float bar = seconds / 4;
    for (int c = 0; c < 4; ++c)
        for (int k = 0; k < 3; ++k)
            pads.push_back({n(chords[c][k]), bar * static_cast<float>(c), bar, 0.16f});
    // 99 marks a rest, so it must never reach n() as a pitch. Each note sounds for 95% of its
    // step, which leaves a small gap before the next.
    for (int i = 0; i < 16; ++i)
        if (melody[i] != 99)
            line.push_back({n(melody[i]), bar / 4 * static_cast<float>(i), bar / 4 * 0.95f, 0.28f});
    // Both layers are rendered with the same length because the loop below indexes them together;
    // the lead needs at least as many samples as the pads. The factor 0.7 lowers the sum of the
    // two.
    auto music = notes(name, pads, Timbre::Pad, seconds);
    auto lead = notes(name, line, Timbre::Pluck, seconds);
    for (std::size_t i = 0; i < music.samples.size(); ++i)
        music.samples[i] = 0.7f * (music.samples[i] + lead.samples[i]);
    return music;
}

} // namespace

Sounds makeSounds()
{
    // The position of each push_back is the clip's number, so a new clip belongs at the end; one
    // put in between would shift all the later numbers.
    Sounds sounds;
    // C major, then A minor: gentle, in a walking tempo.
    const int menuChords[4][3] = {{-9, -5, -2}, {-12, -9, -5}, {-16, -12, -9}, {-14, -10, -7}};
    const int menuMelody[16] = {3, 7, 10, 7, 3, 99, 0, 3, -2, 3, 7, 5, 3, 2, 0, 99};
    // The menu's four chords in another order: A minor, F, C, G.
    const int tableChords[4][3] = {{-12, -9, -5}, {-16, -12, -9}, {-9, -5, -2}, {-14, -10, -7}};
    const int tableMelody[16] = {0, 99, 3, 5, 7, 99, 5, 3, 0, 99, -2, 0, 2, 99, -5, 99};
    sounds.musicClips.push_back(share(loop("menu music", menuChords, menuMelody, 9.6f)));
    sounds.musicClips.push_back(share(loop("table music", tableChords, tableMelody, 12.0f)));

    auto& fx = sounds.audioClips;
    fx.push_back(share(notes("click", {{n(27), 0, 0.05f, 0.5f}}, Timbre::Tick, 0.06f)));
    fx.push_back(share(notes("pop", {{n(10), 0, 0.12f, 0.5f}}, Timbre::Pluck, 0.14f)));
    fx.push_back(share(noiseHit("card landing", 0.12f, 0.35f, 170, 11)));
    fx.push_back(share(noiseHit("swish", 0.25f, 0.8f, 0, 12)));
    fx.push_back(share(notes("coins", {{n(14), 0, 0.2f, 0.4f}, {n(19), 0.08f, 0.3f, 0.4f}}, Timbre::Bell, 0.4f)));
    // The notes overlap, starting 0.08 seconds apart. The last runs from 0.24 to 0.59, just inside
    // the 0.6 second clip.
    fx.push_back(share(notes("trick won",
                             {{n(3), 0, 0.2f, 0.35f}, {n(7), 0.08f, 0.2f, 0.35f}, {n(10), 0.16f, 0.2f, 0.35f},
                              {n(15), 0.24f, 0.35f, 0.4f}},
                             Timbre::Bell, 0.6f)));
    fx.push_back(share(notes("scorecard",
                             {{n(3), 0, 0.9f, 0.25f}, {n(7), 0, 0.9f, 0.25f}, {n(10), 0, 0.9f, 0.25f},
                              {n(15), 0.15f, 0.75f, 0.3f}},
                             Timbre::Bell, 1.0f)));
    fx.push_back(share(notes("refusal", {{n(-14), 0, 0.15f, 0.4f}, {n(-17), 0.15f, 0.2f, 0.4f}}, Timbre::Pluck, 0.4f)));
    fx.push_back(share(notes("turn chime", {{n(10), 0, 0.4f, 0.4f}, {n(17), 0.15f, 0.45f, 0.4f}}, Timbre::Bell, 0.65f)));
    fx.push_back(share(notes("time warning",
                             {{n(15), 0, 0.05f, 0.5f}, {n(15), 0.33f, 0.05f, 0.5f}, {n(15), 0.66f, 0.05f, 0.5f}},
                             Timbre::Tick, 1.0f)));
    return sounds;
}

} // namespace scenes
