// The app-level object of the social network's SDK: when the app starts it
// initialises the SDK (once a run) and reports the app's activation, and
// while the SDK's own screens cover the game the game's time stands still.
#pragma once

#include "engine/Controller.h"

namespace services {
class SocialSdk;
}

namespace Callbreak {

class SocialActivation : public engine::Controller {
public:
    // Scene data; must outlive the controller.
    services::SocialSdk* sdk = nullptr;

    // The first object is kept across scenes; a later one removes itself.
    void onCreate() override;
    void onDestroy() override;

private:
    static inline SocialActivation* instance = nullptr;
};

} // namespace Callbreak
