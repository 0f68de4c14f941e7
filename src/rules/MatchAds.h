// The interstitial advertisement between rounds, as the match sees it. The
// ads subsystem implements this; `NoAds` stands in where there are none.
#pragma once

#include <functional>

namespace Callbreak {

class MatchAds {
public:
    virtual ~MatchAds() = default;

    // Starts loading an interstitial for the next score card.
    virtual void RequestInterstitial() = 0;
    virtual bool IsInterstitialLoaded() const = 0;
    // Shows the loaded interstitial. `onClosed` runs once, on the main
    // thread, when the player has closed it or when it could not be shown,
    // so that the match never waits on an advertisement that never comes.
    virtual void ShowInterstitial(std::function<void()> onClosed) = 0;
};

class NoAds final : public MatchAds {
public:
    void RequestInterstitial() override {}
    bool IsInterstitialLoaded() const override { return false; }
    void ShowInterstitial(std::function<void()> onClosed) override { onClosed(); }
};

} // namespace Callbreak
