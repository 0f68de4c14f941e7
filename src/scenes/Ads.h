// The advertising of the scenes: the ads bridge the program makes before the
// first scene, the ad placements the start screen places, and the menu's and
// the match's advertisements through them.
#pragma once

#include "ads/AdController.h"
#include "ads/OrvexaAds.h"
#include "menu/MenuAds.h"
#include "scenes/Scenes.h"

#include <memory>

namespace scenes {

// The bridge on its dummy panels, drawn with the scenes' art; the program
// makes it before the first scene loads and ends it before the engine.
std::unique_ptr<Orvexa::OrvexaAds> makeAdsBridge(engine::Engine& engine, const SceneAssets& assets);

// The placements' object with its ad units, holding up the start screen's
// sign-in controller (`AuthController::instance`) for the start-up
// advertisement. Place it after that controller.
Callbreak::AdController& placeAdController(engine::Node& root);

// Online, the table's banner replaces the menu's; solo play asked for its own
// on the way in.
void requestTableBanner();

// The menu's and the match's advertisements through the placements of this
// run (AdController::Instance); with none (no start screen has placed them),
// nothing loads and nothing waits.
class PlacementAds final : public Callbreak::MenuAds {
public:
    void RequestInterstitial() override;
    bool IsInterstitialLoaded() const override;
    void ShowInterstitial(std::function<void()> onClosed) override;
    void RequestMenuBanner() override;
    void RequestSoloBanner() override;
    void DestroyBanner() override;
    void LoadRewardAd() override;
    bool isLoading() const override;
    bool isRewardLoaded() const override;
    void ShowReward(std::function<void(bool)> Fun) override;
};

} // namespace scenes
