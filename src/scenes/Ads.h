// The advertising of the scenes: the ads bridge the program makes before the
// first scene, the ad placements the start screen places, and the match's
// interstitials through them.
#pragma once

#include "ads/AdController.h"
#include "ads/OrvexaAds.h"
#include "rules/MatchAds.h"
#include "scenes/Scenes.h"

#include <memory>

namespace scenes {

// The bridge on its dummy panels, drawn with the scenes' art; the program
// makes it before the first scene loads and ends it before the engine.
std::unique_ptr<Orvexa::OrvexaAds> makeAdsBridge(engine::Engine& engine, const SceneAssets& assets);

// The placements' object with its ad units, telling the start screen's
// sign-in what `signIn` says. Place it after the sign-in controller.
Callbreak::AdController& placeAdController(engine::Node& root, Callbreak::SignInHandOver signIn);

// Online, the table's banner replaces the menu's; solo play asked for its own
// on the way in.
void requestTableBanner();

// The match's interstitials through the placements of this run
// (AdController::Instance); with none, a match without advertisements.
class PlacementAds final : public Callbreak::MatchAds {
public:
    void RequestInterstitial() override;
    bool IsInterstitialLoaded() const override;
    void ShowInterstitial(std::function<void()> onClosed) override;
};

} // namespace scenes
