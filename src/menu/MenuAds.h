// The advertisements of the menu scene, as the menu sees them: its banner,
// the interstitial before solo play and the friends panel, and the
// rewarded advertisement behind the free-coins offer. The ad placements
// implement it; `NoMenuAds` stands in where there are none.
#pragma once

#include "rules/MatchAds.h"

#include <functional>

namespace Callbreak {

class MenuAds : public MatchAds {
public:
    // Replace the banner with the menu's, or with the solo table's.
    virtual void RequestMenuBanner() = 0;
    virtual void RequestSoloBanner() = 0;
    virtual void DestroyBanner() = 0;
    // Loads a rewarded advertisement unless one is ready.
    virtual void LoadRewardAd() = 0;
    // A rewarded advertisement is being loaded.
    virtual bool isLoading() const = 0;
    // A rewarded advertisement is loaded and not yet shown.
    virtual bool isRewardLoaded() const = 0;
    // Plays the loaded rewarded advertisement; `Fun` runs once, on the main
    // thread, with true when the reward was earned.
    virtual void ShowReward(std::function<void(bool)> Fun) = 0;
};

// No advertisements: nothing loads, so the free-coins offer says none is
// available and solo play starts at once.
class NoMenuAds final : public MenuAds {
public:
    void RequestInterstitial() override {}
    bool IsInterstitialLoaded() const override { return false; }
    void ShowInterstitial(std::function<void()> onClosed) override { onClosed(); }
    void RequestMenuBanner() override {}
    void RequestSoloBanner() override {}
    void DestroyBanner() override {}
    void LoadRewardAd() override {}
    bool isLoading() const override { return false; }
    bool isRewardLoaded() const override { return false; }
    void ShowReward(std::function<void(bool)> Fun) override { Fun(false); }
};

} // namespace Callbreak
