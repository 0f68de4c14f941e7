/*
 * Builds a bare start screen and a bare menu, enough to get from launch to a solo match. The start
 * scene waits until the ad controller's callback raises a flag, which the screen's next update
 * turns into loading the menu. The menu asks for its banner, interstitial and reward ad while it
 * is being built, and its buttons then show those ads. Code that needs the ad controller looks it
 * up at the moment of use and copes with there being none.
 */
#include "scenes/Placeholders.h"

#include "ads/AdController.h"
#include "engine/Controller.h"
#include "engine/Engine.h"
#include "engine/NodeRef.h"
#include "online/Settings.h"
#include "scenes/Ads.h"
#include "scenes/Shared.h"

namespace scenes {

using namespace engine;

namespace {

// Hands over to the menu once the ad placements allow it.
class StartScreen : public Controller {
public:
    // Lets the ad callback reach the screen without holding a pointer to it; null while no start
    // screen exists.
    static StartScreen* current;
    bool canLoad = false;

    void onCreate() override { current = this; }
    void onUpdate() override
    {
        // The flag is cleared as it is read, so one signal asks for the menu once even if further
        // updates run before the scene changes.
        if (std::exchange(canLoad, false))
            engine().loadScene(menuScene);
    }
    void onDestroy() override
    {
        // A newer screen may already have registered itself; its pointer must survive the end of
        // the older one.
        if (current == this)
            current = nullptr;
    }
};
StartScreen* StartScreen::current = nullptr;

Callbreak::AdController* adPlacements() { return Callbreak::AdController::Instance; }

// Solo play as the menu starts it: the solo banner, then the table.
void startSolo(Engine& engine)
{
    if (auto* ads = adPlacements())
        ads->RequestSoloBanner();
    // Set before the table is requested, so that the table scene is built with solo play already
    // chosen.
    Callbreak::Settings::isSinglePlayer = true;
    engine.loadScene(tableScene);
}

void title(Node& root, const SceneAssets& assets, std::string caption)
{
    picture(root, "Felt", assets.art.felt, canvasSize, {0, 0});
    Node& heading = label(root, "Title", std::move(caption), 96, {0, 260}, {1400, 140});
    heading.text->bold = true;
    heading.text->color = {1, 0.86f, 0.45f, 1};
}

} // namespace

void buildStartPlaceholder(Node& root, const SceneAssets& assets)
{
    placeAudioController(root, assets);
    title(root, assets, "Callbreak");
    root.addChild("AuthController").addController<StartScreen>();
    placeAdController(root, {[] {
                                 if (StartScreen::current)
                                     StartScreen::current->canLoad = true;
                             },
                             {}});
}

void buildMenuPlaceholder(Node& root, const SceneAssets& assets)
{
    placeAudioController(root, assets);
    title(root, assets, "Callbreak");
    if (auto* ads = adPlacements()) {
        ads->RequestMenuBanner();
        ads->RequestInterstitial();
        ads->LoadRewardAd();
    }
    Node& solo = button(root, assets, "Play solo", "Play solo", {0, -40}, {420, 130});
    // A loaded interstitial comes first, and the match after it closes.
    solo.button->onClick.addListener([engine = root.engine()] {
        // Looked up at each press, not when the menu is built. With no controller or no loaded
        // interstitial the match starts at once.
        auto* ads = adPlacements();
        if (ads != nullptr && ads->IsInterstitialLoaded())
            ads->ShowInterstitial([engine] { startSolo(*engine); });
        else
            startSolo(*engine);
    });
    Node& coins = button(root, assets, "Free coins", "Free coins", {0, -200}, {420, 130});
    Node& result = label(root, "Reward", "", 40, {0, -320});
    // The label is held through a NodeRef because the reward callback may run after the menu scene
    // has gone; it is tested there before the text is written.
    coins.button->onClick.addListener([result = NodeRef(result)] {
        auto* ads = adPlacements();
        if (ads == nullptr)
            return;
        ads->ShowReward([result](bool rewarded) {
            if (result)
                result->text->text = rewarded ? "Coins earned" : "No coins this time";
            // The next reward ad is requested whether or not this one paid out, so the button can
            // be used again.
            if (auto* placements = adPlacements())
                placements->LoadRewardAd();
        });
    });
}

} // namespace scenes
