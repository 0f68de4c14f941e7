/*
 * Starts the social SDK from one surviving object and reports activation, at once if the SDK is
 * already initialised, otherwise from the Init callback.
 */
#include "menu/SocialActivation.h"

#include "base/Log.h"
#include "engine/Engine.h"
#include "services/SocialSdk.h"

#include <memory>

namespace Callbreak {

void SocialActivation::onCreate()
{
    if (instance != nullptr || sdk == nullptr) {
        engine().destroy(node());
        return;
    }
    instance = this;
    engine().keepAcrossScenes(node());
    if (sdk->IsInitialized()) {
        sdk->ActivateApp();
        return;
    }
    // The callbacks hold the SDK and the engine instead of this controller, so they don't depend
    // on it still existing.
    services::SocialSdk* social = sdk;
    engine::Engine* running = &engine();
    sdk->Init(
        [social](bool initialized) {
            if (initialized)
                social->ActivateApp();
            else
                base::Log::write("Failed to Initialize the social SDK");
        },
        [running](bool gameShown) { running->setTimeScale(gameShown ? 1.0f : 0.0f); });
}

void SocialActivation::onDestroy()
{
    // A duplicate that destroys itself must not clear the first object's registration.
    if (instance == this)
        instance = nullptr;
}

} // namespace Callbreak
