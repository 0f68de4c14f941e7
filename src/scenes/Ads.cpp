/*
 * Builds the ads bridge, places the ad controller in a scene and forwards advertisement requests
 * to it. PlacementAds holds no state: its methods look up AdController::Instance afresh, so one
 * object keeps working when a scene brings a new controller. Without a controller, requests do
 * nothing, queries answer false and the show methods still run their callback.
 */
#include "scenes/Ads.h"

#include "account/AuthController.h"
#include "online/Settings.h"

namespace scenes {

using Callbreak::AdController;
using Callbreak::AuthController;

namespace {

// May be null, so callers test the result before using it.
AdController* placements() { return AdController::Instance; }

} // namespace

std::unique_ptr<Orvexa::OrvexaAds> makeAdsBridge(engine::Engine& engine, const SceneAssets& assets)
{
    Orvexa::OrvexaAds::Setup setup;
    setup.engine = &engine;
    const auto& art = assets.art;
    // The card list starts empty and the loop below adds only faces that exist: with 13 faces
    // loaded, only card 12 goes in.
    setup.art = {art.panel, art.button, art.chip, art.felt, {}};
    // The ace, king and queen of spades and the ace of hearts.
    for (int card : {51, 50, 49, 12})
        if (card < static_cast<int>(art.cardFaces.size()))
            setup.art.cards.push_back(art.cardFaces[static_cast<std::size_t>(card)]);
    return std::make_unique<Orvexa::OrvexaAds>(std::move(setup));
}

AdController& placeAdController(engine::Node& root)
{
    auto& controller = root.addChild("AdController").addController<AdController>();
    controller.bannerId = "callbreak-menu-banner";
    controller.soloBannerId = "callbreak-solo-banner";
    controller.multiplayerBannerId = "callbreak-online-banner";
    controller.interstitialId = "callbreak-interstitial";
    controller.rewardId = "callbreak-free-coins";
    // The sign-in controller of the start screen being built; a start screen
    // loaded again has a new one.
    controller.signIn.allow = [] {
        if (AuthController::instance != nullptr)
            AuthController::instance->canLoad = true;
    };
    // Captures nothing and tests the instance when called, so it does nothing while no sign-in
    // controller exists.
    controller.signIn.showSignIn = [] {
        if (AuthController::instance != nullptr)
            AuthController::instance->NowLogin();
    };
    return controller;
}

void requestTableBanner()
{
    // Solo play leaves the current banner alone.
    if (AdController::Instance != nullptr && !Callbreak::Settings::isSinglePlayer)
        AdController::Instance->RequestMultiplayerBanner();
}

void PlacementAds::RequestInterstitial()
{
    if (auto* ads = placements())
        ads->RequestInterstitial();
}

bool PlacementAds::IsInterstitialLoaded() const { return placements() != nullptr && placements()->IsInterstitialLoaded(); }

void PlacementAds::ShowInterstitial(std::function<void()> onClosed)
{
    // With no controller, onClosed runs at once, before this returns, so whatever the caller
    // continues there is not held up. Otherwise the callback is moved into the controller.
    if (auto* ads = placements())
        ads->ShowInterstitial(std::move(onClosed));
    else
        onClosed();
}

void PlacementAds::RequestMenuBanner()
{
    if (auto* ads = placements())
        ads->RequestMenuBanner();
}

void PlacementAds::RequestSoloBanner()
{
    if (auto* ads = placements())
        ads->RequestSoloBanner();
}

void PlacementAds::DestroyBanner()
{
    if (auto* ads = placements())
        ads->DestroyBanner();
}

void PlacementAds::LoadRewardAd()
{
    if (auto* ads = placements())
        ads->LoadRewardAd();
}

bool PlacementAds::isLoading() const { return placements() != nullptr && placements()->isLoading; }

bool PlacementAds::isRewardLoaded() const { return placements() != nullptr && placements()->isRewardLoaded; }

void PlacementAds::ShowReward(std::function<void(bool)> Fun)
{
    // With no controller, Fun gets false straight away, so a caller waiting on the outcome still
    // hears back.
    if (auto* ads = placements())
        ads->ShowReward(std::move(Fun));
    else
        Fun(false);
}

} // namespace scenes
