// The social network's SDK as the game sees it: initialise once, report the
// app's activation, and hear when the SDK covers the game (a login or share
// screen of its own) and uncovers it again. The desktop has a stand-in
// (StandInSocialSdk) with the same calls.
#pragma once

#include <functional>

namespace services {

class SocialSdk {
public:
    virtual ~SocialSdk() = default;
    virtual bool IsInitialized() const = 0;
    // `initialized` runs once, on the main thread, with whether it worked;
    // `coverChanged` runs with false when the SDK covers the game and true
    // when the game is shown again.
    virtual void Init(std::function<void(bool initialized)> initialized,
                      std::function<void(bool gameShown)> coverChanged) = 0;
    // Reports that the app was opened, for the network's app statistics.
    virtual void ActivateApp() = 0;
};

} // namespace services
