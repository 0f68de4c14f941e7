// The ads bridge: the one facade through which the game loads and shows
// app-open, banner, interstitial and rewarded advertisements. With the
// Android-side advertising SDK (an IAdsSdk, given at construction by an
// Android build) every advertisement is one of the SDK's; without it the
// bridge shows its dummy panels. Everything here runs on the main thread;
// the views' notifications arrive there too, through the bridge's queue,
// which it drains once a frame.
#pragma once

#include "ads/AdClients.h"
#include "ads/AdEvent.h"
#include "ads/AppOpenView.h"
#include "ads/BannerView.h"
#include "ads/DummyAds.h"
#include "ads/InterstitialAd.h"
#include "ads/PlinthAdsSettings.h"
#include "ads/RewardAd.h"
#include "base/MainThreadQueue.h"
#include "engine/Engine.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Orvexa {

class OrvexaAds {
public:
    struct Setup {
        // Runs the bridge's queue once a frame; holds the dummy panels.
        engine::Engine* engine = nullptr;
        DummyArt art;
        // The settings asset "PlinthSettings" (JSON).
        std::string settingsAsset = std::string(PlinthAdsSettings::ShippedAsset());
        // The Android-side SDK; none: the dummy panels.
        std::unique_ptr<Common::IAdsSdk> sdk;
    };

    // The first bridge made is the process-wide Instance; the program makes
    // it at start-up, before anything asks for advertisements.
    explicit OrvexaAds(Setup setup);
    ~OrvexaAds();
    OrvexaAds(const OrvexaAds&) = delete;
    OrvexaAds& operator=(const OrvexaAds&) = delete;

    // nullptr while no bridge lives.
    static OrvexaAds* Instance();

    using InitCallback = std::function<void(bool isInitialized, const std::string& message)>;
    // Starts the SDK (or the dummy panels); `callback`, when given, hears
    // the outcome on the main thread: (true, "Success"), or false with the
    // reason ("Check your AppID", "Already Initialized" or the SDK's).
    void Init(InitCallback callback, bool enableTracking);
    void Init(bool enableTracking = false) { Init({}, enableTracking); }

    // A new app-open advertisement, made current and loaded.
    void LoadAppOpen(const std::string& adUnitId);
    void ShowAppOpen();
    // A banner (adaptive, at the SDK's default place, unless given). With
    // the SDK a banner is made only while there is none; the dummy makes a
    // new one every time.
    void LoadBanner(const std::string& bannerId);
    void LoadBanner(const std::string& bannerId, BannerSize bannerSize);
    void LoadBanner(const std::string& bannerId, BannerSize bannerSize, BannerPosition bannerPosition);
    void DestroyBanner();
    // A new interstitial, made current and loaded.
    void LoadInterstitialAd(const std::string& adUnitId);
    // Shows the current interstitial when it is loaded.
    void ShowInterstitialAd();
    // A new rewarded advertisement, made current and loaded.
    void LoadRewardAd(const std::string& adUnitId);
    // Shows it; `reward` hears whether the reward was earned when it closes.
    void ShowRewardAd(std::function<void(bool rewarded)> reward);

    bool isInitialized() const { return initialized; }
    // The current advertisements; null until the first load.
    const std::shared_ptr<AppOpenView>& appOpenAd() const { return appOpen; }
    const std::shared_ptr<BannerView>& bannerView() const { return banner; }
    const std::shared_ptr<InterstitialAd>& interstitialAd() const { return interstitial; }
    const std::shared_ptr<RewardAd>& rewardAd() const { return reward; }

    AdEvent<> OnSuccess;
    AdEvent<std::string> OnFailed;

    // True with the Android-side SDK.
    bool onAndroid() const { return sdk != nullptr; }
    // The dummy panels (not Android); null until Init made them.
    const DummyAds& dummies() const { return dummy; }

private:
    void loadBanner(const std::string& bannerId, BannerSize size, std::optional<BannerPosition> position);
    Common::IClientFactory& clients();
    // Makes `next` current in `slot`; the one it replaces is retired (and
    // kept here while it is on screen, so that its close still comes).
    template <class View>
    void makeCurrent(std::shared_ptr<View>& slot, std::shared_ptr<View> next);
    void drain();

    engine::Engine& engine;
    int frameService = 0;
    std::shared_ptr<base::MainThreadQueue> queue = std::make_shared<base::MainThreadQueue>();
    std::unique_ptr<PlinthAdsSettings> settings;
    std::string settingsAsset;
    std::atomic<bool> initialized{false};
    std::atomic<bool> starting{false};
    DummyAds dummy;
    std::shared_ptr<AppOpenView> appOpen;
    std::shared_ptr<BannerView> banner;
    std::shared_ptr<InterstitialAd> interstitial;
    std::shared_ptr<RewardAd> reward;
    // Replaced views still on screen; each entry answers whether it still is.
    std::vector<std::function<bool()>> retiredOnScreen;
    // Last, so that it goes first: no SDK callback reaches a half-destroyed bridge.
    std::unique_ptr<Common::IAdsSdk> sdk;
};

} // namespace Orvexa
