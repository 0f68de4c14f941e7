// The dummy panels that stand in for advertisements where there is no
// advertising SDK (the desktop game): the canvas resource "PlinthCanvas",
// made once as the kept object "DummyAds", with its panels in child order
// banner, interstitial, rewarded, app-open, and the dummy clients that show
// them. A dummy loads at once, and its panel's buttons close it as the SDK
// would report a close.
#pragma once

#include "ads/AdClients.h"
#include "engine/Engine.h"
#include "engine/NodeRef.h"
#include "engine/Sprite.h"

#include <memory>
#include <vector>

namespace Orvexa {

// The pictures the panels are drawn with: the game's generated art.
struct DummyArt {
    engine::SpritePtr panel;
    engine::SpritePtr button;
    engine::SpritePtr chip;
    engine::SpritePtr felt;
    // A few card faces for the advertisements' pictures.
    std::vector<engine::SpritePtr> cards;
};

// Builds the resource "PlinthCanvas" as a child of `parent`: a node the size
// of the canvas whose children 0 to 3 are the banner, interstitial,
// rewarded and app-open panels, all hidden. In the rewarded panel the first
// button (depth first) earns the reward and child 1's button skips it.
engine::Node& buildPlinthCanvas(engine::Node& parent, const DummyArt& art);

// The first button in `node`'s subtree (itself included), depth first.
engine::Node* firstButton(engine::Node& node);

class DummyAds final : public Common::IClientFactory {
public:
    // The panels are made in `engine`'s scenes; `art` draws them.
    DummyAds(engine::Engine& engine, DummyArt art);
    // Takes the canvas away with it; the engine must still run.
    ~DummyAds() override;
    DummyAds(const DummyAds&) = delete;
    DummyAds& operator=(const DummyAds&) = delete;

    // Instantiates "PlinthCanvas" under the active scene, names it
    // "DummyAds" and keeps it across scene changes; does nothing while it
    // exists. Dummy clients make it too when they first need it.
    void MakeCanvas();

    engine::Node* dummyAdsCanvas() const;
    engine::Node* dummyBannerAdGO() const;
    engine::Node* dummyInterstitialAdGO() const;
    engine::Node* dummyRewardAdGO() const;
    engine::Node* dummyAppOpenAdGO() const;

    std::unique_ptr<Common::IAppOpenClient> CreateAppOpenClient() override;
    std::unique_ptr<Common::IBannerClient> CreateBannerClient() override;
    std::unique_ptr<Common::IInterstitialClient> CreateInterstitialClient() override;
    std::unique_ptr<Common::IRewardClient> CreateRewardClient() override;

    // What the clients share: the canvas (null until made or once gone).
    struct Canvas {
        engine::Engine* engine = nullptr;
        DummyArt art;
        engine::NodeRef node;
        engine::Node* panel(std::size_t index);
    };

private:
    std::shared_ptr<Canvas> canvas;
};

} // namespace Orvexa
