// The click of a button: effect 0 of the shared audio controller, played on
// the button's own audio player.
#pragma once

#include "engine/Audio.h"
#include "engine/Controller.h"

namespace Callbreak {

class SFX : public engine::Controller {
public:
    // The own object's player, taken when the component starts.
    engine::AudioSource* source = nullptr;

    void onStart() override;
    // Plays the click unless the shared controller is muted (or absent).
    void PlayOneShot();
};

} // namespace Callbreak
