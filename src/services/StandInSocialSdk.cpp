// The stand-in social SDK.
#include "services/StandInSocialSdk.h"

#include "base/Log.h"

namespace services {

// Completes initialisation from a task posted to the engine, counts activations, and passes
// cover() and uncover() on as false and true to the listener given to Init(); until there is one,
// both do nothing.
void StandInSocialSdk::Init(std::function<void(bool)> done, std::function<void(bool)> coverChanged)
{
    coverListener = std::move(coverChanged);
    engine.post([this, done] {
        // Set first, so that `done` already sees IsInitialized() as true.
        initialized = true;
        done(true);
    });
}

void StandInSocialSdk::ActivateApp()
{
    ++activationCount;
    base::Log::write("social: app activation reported");
}

void StandInSocialSdk::cover()
{
    if (coverListener)
        coverListener(false);
}

void StandInSocialSdk::uncover()
{
    if (coverListener)
        coverListener(true);
}

} // namespace services
