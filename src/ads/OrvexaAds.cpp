/*
 * Routes the game's load and show calls to the SDK's clients when an SDK was given, and to the
 * dummy ones otherwise. Loading builds a view around a client from clients() and keeps it in the
 * slot for its kind; showing uses that slot, so a load has to come first. The views and the SDK's
 * start post their outcomes to one queue, which drain runs once a frame, while a start without the
 * SDK answers before Init returns.
 */
#include "ads/OrvexaAds.h"

#include "base/Log.h"

namespace Orvexa {
namespace {

std::atomic<OrvexaAds*> registered{nullptr};

} // namespace

OrvexaAds::OrvexaAds(Setup setup)
    : engine(*setup.engine), settingsAsset(std::move(setup.settingsAsset)), dummy(*setup.engine, std::move(setup.art)),
      sdk(std::move(setup.sdk))
{
    OrvexaAds* none = nullptr;
    // Succeeds only while nothing is registered, so a second bridge works but does not become
    // Instance.
    registered.compare_exchange_strong(none, this);
    frameService = engine.addFrameService("ads", [this] { drain(); });
}

OrvexaAds::~OrvexaAds()
{
    // Removed first, because the service calls drain on this bridge. The engine must therefore
    // outlive the bridge.
    engine.removeFrameService(frameService);
    if (appOpen)
        appOpen->Destroy();
    if (banner)
        banner->Destroy();
    if (interstitial)
        interstitial->Destroy();
    if (reward)
        reward->Destroy();
    OrvexaAds* self = this;
    // Clears the registration only if this bridge holds it; the end of a second bridge leaves the
    // first one registered.
    registered.compare_exchange_strong(self, nullptr);
}

OrvexaAds* OrvexaAds::Instance() { return registered.load(); }

void OrvexaAds::drain()
{
    // Runs before the erase: a queued close holds its view weakly, and the entry erased below may
    // be the last owner of that view.
    queue->run();
    std::erase_if(retiredOnScreen, [](const auto& stillOnScreen) { return !stillOnScreen(); });
}

Common::IClientFactory& OrvexaAds::clients()
{
    if (sdk)
        return *sdk;
    return dummy;
}

void OrvexaAds::Init(InitCallback callback, bool enableTracking)
{
    // The asset is read on the first Init only; a later call uses whatever app id the settings
    // hold by then.
    if (!settings) {
        settings = std::make_unique<PlinthAdsSettings>();
        if (!settings->Read(settingsAsset))
            base::Log::write("PlinthSettings is not a settings asset; the app id stays empty");
    }
    std::string appId = settings->PlinthAppId;

    if (sdk) {
        // Starting, or started: a second start does nothing.
        if (starting.exchange(true))
            return;
        AppConfig config = AppConfig::Builder().withAppId(appId).enableInstallTracking(enableTracking).Build();
        base::Log::write("dll app id ", appId);
        // Both outcomes reach the callback through the queue, so it runs in drain and is given
        // `initialized` as it stands then, not as it stood when the SDK answered.
        sdk->InitWith(
            config,
            [this, callback] {
                base::Log::write("orvexa ads initialized");
                initialized = true;
                if (callback)
                    queue->post([this, callback] { callback(initialized, "Success"); });
            },
            [this, callback](std::string reason) {
                base::Log::write("failed in orvexa ads ", reason);
                // Lets a later Init try again. After a success the flag stays set, and further
                // calls return above without calling their callback.
                starting = false;
                if (callback)
                    queue->post([this, callback, reason] { callback(initialized, reason); });
            });
        return;
    }

    if (initialized || appId.empty()) {
        // Being initialized takes precedence over an empty app id: a second Init after a good one
        // gives its callback (true, "Already Initialized"), while a first one with no id gives
        // (false, "Check your AppID").
        std::string reason = initialized ? "Already Initialized" : "Check your AppID";
        if (callback) {
            // This call's callback hears this outcome once; it does not stay
            // subscribed to hear the next start's.
            auto once = OnFailed.subscribe([this, callback](const std::string& why) { callback(initialized, why); });
            OnFailed.invoke(reason);
            once.remove();
        }
        return;
    }
    // Set before the callback runs, so that it hears true.
    initialized = true;
    dummy.MakeCanvas();
    if (callback) {
        auto once = OnSuccess.subscribe([this, callback] { callback(initialized, "Success"); });
        OnSuccess.invoke();
        once.remove();
    }
}

template <class View>
void OrvexaAds::makeCurrent(std::shared_ptr<View>& slot, std::shared_ptr<View> next)
{
    if (slot) {
        slot->Retire();
        // The slot is about to drop its reference. The entry's copy of the pointer keeps a view on
        // screen alive until drain finds it closed; without it the queued closed notification
        // would find no view and be skipped.
        if (slot->OnScreen())
            retiredOnScreen.push_back([kept = slot] { return kept->OnScreen(); });
    }
    slot = std::move(next);
}

void OrvexaAds::LoadAppOpen(const std::string& adUnitId)
{
    if (!sdk)
        base::Log::write("Dummy Interstitial Loaded");
    makeCurrent(appOpen, AppOpenView::Create(adUnitId, clients().CreateAppOpenClient(), queue));
    appOpen->LoadAd();
}

void OrvexaAds::ShowAppOpen()
{
    if (appOpen)
        appOpen->Show();
}

void OrvexaAds::LoadBanner(const std::string& bannerId) { loadBanner(bannerId, BannerSize::ADAPTIVE_BANNER, std::nullopt); }

void OrvexaAds::LoadBanner(const std::string& bannerId, BannerSize bannerSize) { loadBanner(bannerId, bannerSize, std::nullopt); }

void OrvexaAds::LoadBanner(const std::string& bannerId, BannerSize bannerSize, BannerPosition bannerPosition)
{
    if (sdk)
        base::Log::write("Create new Banner", banner ? banner->ToString() : std::string("null"));
    loadBanner(bannerId, bannerSize, bannerPosition);
}

void OrvexaAds::loadBanner(const std::string& bannerId, BannerSize size, std::optional<BannerPosition> position)
{
    // With the SDK an existing banner wins, and the new id, size and position are ignored: loading
    // "a" and then "b" leaves "a" until DestroyBanner.
    if (sdk && banner)
        return;
    banner = BannerView::Create(bannerId, size, position, clients().CreateBannerClient(), queue);
}

void OrvexaAds::DestroyBanner()
{
    if (!sdk)
        base::Log::write("Dummy Banner Destroyed");
    if (banner)
        banner->Destroy();
    // Emptying the slot is what lets the next load make a banner with the SDK.
    banner.reset();
}

void OrvexaAds::LoadInterstitialAd(const std::string& adUnitId)
{
    if (!sdk)
        base::Log::write("Dummy Interstitial Loaded");
    makeCurrent(interstitial, InterstitialAd::Create(adUnitId, clients().CreateInterstitialClient(), queue));
    interstitial->LoadAd();
}

void OrvexaAds::ShowInterstitialAd()
{
    // Only a missing interstitial is logged; one still loading is passed over silently.
    if (!interstitial)
        base::Log::write("Interstitial Not Loaded Yet");
    else if (interstitial->IsLoaded())
        interstitial->Show();
}

void OrvexaAds::LoadRewardAd(const std::string& adUnitId)
{
    makeCurrent(reward, RewardAd::Create(adUnitId, clients().CreateRewardClient(), queue));
    reward->LoadAd();
}

void OrvexaAds::ShowRewardAd(std::function<void(bool rewarded)> action)
{
    if (!reward)
        base::Log::write("Reward Ad Not Loaded Yet");
    else
        reward->Show(std::move(action));
}

} // namespace Orvexa
