/*
 * Plays the shared click effect on the object's own audio source, which onStart must have fetched
 * before a press can sound.
 */
#include "menu/SFX.h"

#include "engine/Node.h"
#include "menu/AudioController.h"

namespace Callbreak {

void SFX::onStart() { source = &node().addAudioSource(); }

void SFX::PlayOneShot()
{
    AudioController* audio = AudioController::Instance;
    if (audio == nullptr || audio->isMute || source == nullptr)
        return;
    audio->PlayOneShot(*source, AudioController::clickSound);
}

} // namespace Callbreak
