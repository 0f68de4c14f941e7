/*
 * Drives the game's advertisements through the OrvexaAds bridge: one at start-up, banners,
 * interstitials and a rewarded one. At start, control runs from onCreate through the SDK's
 * initialisation to LoadAppOpen; a close, a failure or the end of the wait then meets in
 * AppOpenAd_OnAdClosed, which lets the sign-in hand over. The released flag makes that happen once
 * and keeps a late advertisement off the screen. The views' events reach the controller through
 * subscriptions that capture it, so they are dropped before a new load subscribes and when the
 * controller goes.
 */
#include "ads/AdController.h"

#include "account/PreferenceKeys.h"
#include "ads/OrvexaAds.h"
#include "engine/Engine.h"
#include "engine/Preferences.h"

namespace Callbreak {

using Orvexa::BannerPosition;
using Orvexa::BannerSize;
using Orvexa::OrvexaAds;

// The first controller created, kept across scenes; null before that and after its destruction.
AdController* AdController::Instance = nullptr;

namespace {

// The start screen's build number: the only scene a start-up advertisement
// is shown on.
constexpr int startScreenScene = 0;
// How long the hand-over waits for the start-up advertisement, in real time.
constexpr float appOpenWaitSeconds = 5;

// Runs a completion once, whichever of its triggers comes first.
template <class... Args>
auto once(std::function<void(Args...)> action)
{
    // Copies of the returned callable share this one pointer, so a run through one copy disarms
    // the others. The action is taken out before it runs, so a trigger fired from inside it finds
    // nothing left.
    auto pending = std::make_shared<std::function<void(Args...)>>(std::move(action));
    return [pending](Args... args) {
        if (auto run = std::exchange(*pending, {}))
            run(args...);
    };
}

} // namespace

void AdController::onCreate()
{
    // A controller arriving with a later scene still goes through the steps below, so that its own
    // sign-in hooks are answered, and is destroyed at the end.
    bool duplicate = Instance != nullptr && Instance != this;
    if (!duplicate) {
        Instance = this;
        engine().keepAcrossScenes(node());
    }
    OrvexaAds* ads = OrvexaAds::Instance();
    if (ads == nullptr) {
        // No bridge in this program: no start-up advertisement can come.
        callback(false, "no ads bridge");
    } else if (ads->isInitialized()) {
        // The SDK was started earlier, so no start-up advertisement is loaded and the hand-over is
        // allowed at once. Setting the flag makes a later call of AppOpenAd_OnAdClosed do nothing.
        released = true;
        if (signIn.allow)
            signIn.allow();
    } else {
        // The initialisation may answer after this controller is destroyed; the weak handle then
        // fails to lock and the answer is dropped.
        std::weak_ptr<AdController*> alive = self;
        ads->Init(
            [alive](bool isInitialized, const std::string& message) {
                if (auto controller = alive.lock())
                    (*controller)->callback(isInitialized, message);
            },
            true);
    }
    isRewardLoaded = false;
    isLoading = false;
    if (duplicate)
        engine().destroy(node());
}

void AdController::onDestroy()
{
    // The handlers capture this object, so they must be gone before it is.
    unsubscribe(appOpenSubscriptions);
    unsubscribe(rewardSubscriptions);
    // A destroyed duplicate must not clear the pointer to the kept controller.
    if (Instance == this)
        Instance = nullptr;
}

void AdController::unsubscribe(std::vector<Orvexa::AdSubscription>& list)
{
    for (auto& subscription : list)
        subscription.remove();
    list.clear();
}

// The key's presence is what counts, not its value: a guest's stored 0 is a sign-in too.
bool AdController::signedInBefore() { return engine().preferences().hasKey(LoginTypeKey); }

// --- The start-up advertisement --------------------------------------------------

void AdController::callback(bool isInitialized, const std::string&)
{
    // A failed start is treated like a closed advertisement, so the player is not held on the
    // start screen.
    if (isInitialized)
        LoadAppOpen();
    else
        AppOpenAd_OnAdClosed();
}

void AdController::LoadAppOpen()
{
    OrvexaAds* ads = OrvexaAds::Instance();
    if (ads == nullptr)
        return;
    ads->LoadAppOpen(appOpen);
    // A wait already running is kept, so a second load does not extend it.
    if (!waitRoutine)
        waitRoutine = startRoutine(CheckAndWait());
    // The view is fetched after the load call and used without a null check, so the order matters.
    // Dropping the old subscriptions first keeps a repeated load from answering each event twice.
    auto& view = *ads->appOpenAd();
    unsubscribe(appOpenSubscriptions);
    appOpenSubscriptions.push_back(view.OnAdLoaded.subscribe([this] { AppOpenAd_OnAdLoaded(); }));
    appOpenSubscriptions.push_back(view.OnAdClosed.subscribe([this] { AppOpenAd_OnAdClosed(); }));
    appOpenSubscriptions.push_back(
        view.OnAdFailedToLoad.subscribe([this](const std::string& error) { AppOpenAd_OnAdFailedToLoad(error); }));
    appOpenSubscriptions.push_back(view.OnAdShowFailed.subscribe([this] { AppOpenAd_OnAdShowFailed(); }));
}

engine::Routine AdController::CheckAndWait()
{
    // Real time, so a paused or slowed game clock does not stretch the wait.
    co_await engine::WaitForSecondsRealtime{appOpenWaitSeconds};
    // Cleared before the call below, which stops the wait: the routine would otherwise be stopping
    // itself.
    waitRoutine = {};
    if (!appOpenLoaded)
        AppOpenAd_OnAdClosed();
}

void AdController::stopWait() { stopRoutine(waitRoutine); }

void AdController::AppOpenAd_OnAdLoaded()
{
    // The wait ends here because the player may look at the advertisement for longer than the five
    // seconds.
    stopWait();
    appOpenLoaded = true;
    // Arriving after the hand-over was released, it is not shown at all: the
    // menu may be on screen, or about to be.
    if (released)
        return;
    OrvexaAds* ads = OrvexaAds::Instance();
    // Without a stored sign-in, or on another scene, the advertisement is passed over and the
    // hand-over goes on as if it had closed.
    if (ads != nullptr && engine().activeSceneIndex() == startScreenScene && signedInBefore())
        ads->ShowAppOpen();
    else
        AppOpenAd_OnAdClosed();
}

void AdController::AppOpenAd_OnAdClosed()
{
    stopWait();
    // Several endings can arrive for one advertisement, such as a time-out and then a failure; the
    // first one goes on and the rest stop here.
    if (std::exchange(released, true))
        return;
    if (signIn.allow)
        signIn.allow();
    // A player with a stored sign-in does not get the buttons from here; a new one needs them to
    // go on.
    if (!signedInBefore() && signIn.showSignIn)
        signIn.showSignIn();
}

void AdController::AppOpenAd_OnAdFailedToLoad(const std::string&) { AppOpenAd_OnAdClosed(); }

void AdController::AppOpenAd_OnAdShowFailed() { AppOpenAd_OnAdClosed(); }

// --- Banners ---------------------------------------------------------------------

void AdController::replaceBanner(const std::string& adUnit, BannerSize size, BannerPosition position)
{
    OrvexaAds* ads = OrvexaAds::Instance();
    if (ads == nullptr)
        return;
    // The old banner is removed before the new one loads, so a change of scene does not leave two.
    if (ads->bannerView())
        ads->DestroyBanner();
    ads->LoadBanner(adUnit, size, position);
}

void AdController::RequestMenuBanner() { replaceBanner(bannerId, BannerSize::ADAPTIVE_BANNER, BannerPosition::BOTTOM); }

void AdController::RequestGameBanner() { replaceBanner(bannerId, BannerSize::STANDARD_BANNER, BannerPosition::TOP); }

void AdController::RequestSoloBanner() { replaceBanner(soloBannerId, BannerSize::STANDARD_BANNER, BannerPosition::TOP); }

void AdController::RequestMultiplayerBanner()
{
    replaceBanner(multiplayerBannerId, BannerSize::STANDARD_BANNER, BannerPosition::TOP);
}

void AdController::DestroyBanner()
{
    if (OrvexaAds* ads = OrvexaAds::Instance())
        ads->DestroyBanner();
}

// --- Interstitials ---------------------------------------------------------------

void AdController::RequestInterstitial()
{
    OrvexaAds* ads = OrvexaAds::Instance();
    // One that is loaded and not yet shown is kept instead of being replaced.
    if (ads == nullptr || IsInterstitialLoaded())
        return;
    ads->LoadInterstitialAd(interstitialId);
}

bool AdController::IsInterstitialLoaded() const
{
    OrvexaAds* ads = OrvexaAds::Instance();
    return ads != nullptr && ads->interstitialAd() && ads->interstitialAd()->IsLoaded();
}

void AdController::ShowInterstitial()
{
    if (!IsInterstitialLoaded())
        return;
    OrvexaAds::Instance()->ShowInterstitialAd();
    // Asks for the next one straight away, so it has time to load before the next show.
    RequestInterstitial();
}

void AdController::ShowInterstitial(std::function<void()> onClosed)
{
    if (!IsInterstitialLoaded()) {
        // With nothing to show the caller goes on at once, inside this call; onClosed must not be
        // empty.
        onClosed();
        return;
    }
    auto& view = *OrvexaAds::Instance()->interstitialAd();
    // Shared because the handler has to remove the very subscriptions that hold it. They are
    // removed before onClosed runs, so a show started from there does not meet the old handlers.
    auto subscriptions = std::make_shared<std::vector<Orvexa::AdSubscription>>();
    auto finish = once(std::function<void()>([subscriptions, onClosed = std::move(onClosed)] {
        unsubscribe(*subscriptions);
        onClosed();
    }));
    subscriptions->push_back(view.OnAdClosed.subscribe(finish));
    subscriptions->push_back(view.OnAdShowFailed.subscribe(finish));
    ShowInterstitial();
}

// --- The rewarded advertisement --------------------------------------------------

void AdController::LoadRewardAd()
{
    OrvexaAds* ads = OrvexaAds::Instance();
    // A loaded reward is kept until ShowReward clears the flag.
    if (isRewardLoaded || ads == nullptr)
        return;
    isLoading = true;
    ads->LoadRewardAd(rewardId);
    auto& view = *ads->rewardAd();
    unsubscribe(rewardSubscriptions);
    rewardSubscriptions.push_back(view.OnAdLoaded.subscribe([this] {
        isRewardLoaded = true;
        isLoading = false;
    }));
    rewardSubscriptions.push_back(view.OnAdFailedToLoad.subscribe([this](const std::string&) {
        isRewardLoaded = false;
        isLoading = false;
    }));
}

void AdController::ShowReward(std::function<void(bool)> Fun)
{
    // Cleared whether or not the show succeeds, so the next LoadRewardAd is let through.
    isRewardLoaded = false;
    // The show, its failure and the fallback below share this one-time completion, so Fun gets a
    // single answer.
    auto finish = once(std::move(Fun));
    OrvexaAds* ads = OrvexaAds::Instance();
    auto view = ads != nullptr ? ads->rewardAd() : nullptr;
    if (view && view->IsLoaded()) {
        // A show that fails ends without the reward, so the offer does not
        // wait for a close that never comes.
        auto failed = std::make_shared<Orvexa::AdSubscription>();
        *failed = view->OnAdShowFailed.subscribe([finish, failed] {
            failed->remove();
            finish(false);
        });
        ads->ShowRewardAd(finish);
        return;
    }
    if (ads != nullptr)
        ads->ShowRewardAd(finish); // writes why nothing shows
    // Posted instead of called directly, so this answer comes after ShowReward has returned; it
    // does nothing if the bridge has already answered.
    engine().post([finish] { finish(false); });
}

} // namespace Callbreak
