// The app's advertising coordinator: which advertisement is used where and
// when. The start-up (app-open) advertisement, which holds up the start
// screen's hand-over to the menu; a banner per screen; interstitials
// between rounds and at navigation points; the rewarded advertisement of
// the free-coins offer. Every load, show and notification goes through the
// ads bridge (Orvexa::OrvexaAds::Instance()). It lives on an object of the
// start screen and is kept for the whole run; all of it runs on the main
// thread.
#pragma once

#include "ads/AdEvent.h"
#include "ads/AdTypes.h"
#include "engine/Controller.h"
#include "engine/Routine.h"
#include "rules/MatchAds.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Callbreak {

// What the placements tell the start screen's sign-in controller; the scene
// set-up wires it to that controller.
struct SignInHandOver {
    // The start-up advertisement no longer holds up the hand-over to the
    // menu (the sign-in controller's canLoad = true).
    std::function<void()> allow;
    // Shows the sign-in buttons (the sign-in controller's NowLogin).
    std::function<void()> showSignIn;
};

class AdController : public engine::Controller, public MatchAds {
public:
    // The one coordinator; a later copy (the start screen loaded again)
    // destroys itself once it has released the hand-over.
    static AdController* Instance;

    // --- Scene settings: the ad units ----------------------------------------
    std::string bannerId;            // the menu banner
    std::string soloBannerId;        // the banner during solo play
    std::string multiplayerBannerId; // the banner during online play
    std::string interstitialId;
    std::string rewardId;
    static constexpr const char* appOpen = "float-12028";
    SignInHandOver signIn;

    // --- State ------------------------------------------------------------------
    // A rewarded advertisement is loaded and not yet shown.
    bool isRewardLoaded = false;
    // A rewarded advertisement is being loaded.
    bool isLoading = false;
    // The start-up advertisement has loaded.
    bool appOpenLoaded = false;

    // --- The start-up advertisement ---------------------------------------------
    // The bridge's start finished: on success the start-up advertisement is
    // loaded, else the hand-over is released at once.
    void callback(bool isInitialized, const std::string& message);
    // Loads the start-up advertisement and starts the 5 s wait for it.
    void LoadAppOpen();
    // Shown to a player who signed in before, while still on the start
    // screen; otherwise not shown, and the hand-over is released.
    void AppOpenAd_OnAdLoaded();
    // Each releases the hand-over, once a run; a player who never signed in
    // is shown the sign-in buttons.
    void AppOpenAd_OnAdClosed();
    void AppOpenAd_OnAdFailedToLoad(const std::string& obj);
    void AppOpenAd_OnAdShowFailed();

    // --- Banners: each removes the current banner, then asks for its own ---------
    void RequestMenuBanner();        // bannerId, adaptive, bottom
    void RequestGameBanner();        // bannerId, standard, top
    void RequestSoloBanner();        // soloBannerId, standard, top
    void RequestMultiplayerBanner(); // multiplayerBannerId, standard, top
    void DestroyBanner();

    // --- Interstitials (also the match's MatchAds) -----------------------------
    // Loads a new interstitial unless the bridge's current one is loaded.
    void RequestInterstitial() override;
    // Shows the interstitial when it is loaded, then requests the next;
    // otherwise does nothing.
    void ShowInterstitial();
    bool IsInterstitialLoaded() const override;
    // ShowInterstitial, with `onClosed` run once on the main thread when the
    // shown interstitial closes or fails to show (at once when none is loaded).
    void ShowInterstitial(std::function<void()> onClosed) override;

    // --- The rewarded advertisement --------------------------------------------
    // Loads one unless one is ready.
    void LoadRewardAd();
    // Plays it; `Fun` runs once, on the main thread: true when the reward
    // was earned before it closed, false when it closed without, failed to
    // show or none was loaded.
    void ShowReward(std::function<void(bool)> Fun);

    void onCreate() override;
    void onDestroy() override;

private:
    engine::Routine CheckAndWait();
    void stopWait();
    // Removes every subscription in `list`.
    static void unsubscribe(std::vector<Orvexa::AdSubscription>& list);
    void replaceBanner(const std::string& adUnit, Orvexa::BannerSize size, Orvexa::BannerPosition position);
    bool signedInBefore();

    engine::RoutineHandle waitRoutine;
    // The start-up advertisement released the hand-over (or it was never
    // held); later start-up notifications change nothing.
    bool released = false;
    std::vector<Orvexa::AdSubscription> appOpenSubscriptions;
    std::vector<Orvexa::AdSubscription> rewardSubscriptions;
    // Held by nothing else: callbacks that outlive the controller see it gone.
    std::shared_ptr<AdController*> self = std::make_shared<AdController*>(this);
};

} // namespace Callbreak
