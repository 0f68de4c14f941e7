#include "scenes/Ads.h"

#include "online/Settings.h"

namespace scenes {

using Callbreak::AdController;

std::unique_ptr<Orvexa::OrvexaAds> makeAdsBridge(engine::Engine& engine, const SceneAssets& assets)
{
    Orvexa::OrvexaAds::Setup setup;
    setup.engine = &engine;
    const auto& art = assets.art;
    setup.art = {art.panel, art.button, art.chip, art.felt, {}};
    // The ace, king and queen of spades and the ace of hearts.
    for (int card : {51, 50, 49, 12})
        if (card < static_cast<int>(art.cardFaces.size()))
            setup.art.cards.push_back(art.cardFaces[static_cast<std::size_t>(card)]);
    return std::make_unique<Orvexa::OrvexaAds>(std::move(setup));
}

AdController& placeAdController(engine::Node& root, Callbreak::SignInHandOver signIn)
{
    auto& controller = root.addChild("AdController").addController<AdController>();
    controller.bannerId = "callbreak-menu-banner";
    controller.soloBannerId = "callbreak-solo-banner";
    controller.multiplayerBannerId = "callbreak-online-banner";
    controller.interstitialId = "callbreak-interstitial";
    controller.rewardId = "callbreak-free-coins";
    controller.signIn = std::move(signIn);
    return controller;
}

void requestTableBanner()
{
    if (AdController::Instance != nullptr && !Callbreak::Settings::isSinglePlayer)
        AdController::Instance->RequestMultiplayerBanner();
}

void PlacementAds::RequestInterstitial()
{
    if (AdController::Instance != nullptr)
        AdController::Instance->RequestInterstitial();
}

bool PlacementAds::IsInterstitialLoaded() const
{
    return AdController::Instance != nullptr && AdController::Instance->IsInterstitialLoaded();
}

void PlacementAds::ShowInterstitial(std::function<void()> onClosed)
{
    if (AdController::Instance != nullptr)
        AdController::Instance->ShowInterstitial(std::move(onClosed));
    else
        onClosed();
}

} // namespace scenes
