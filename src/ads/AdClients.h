// The clients behind the advertisement views: each holds one advertisement
// of the platform's SDK (on Android a Java object it is the listener of; on
// every other platform a dummy panel) and raises one event per SDK
// callback, on the thread the SDK calls back on. A view subscribes to its
// client's events before asking it to load.
#pragma once

#include "ads/AdEvent.h"
#include "ads/AdTypes.h"
#include "ads/AppConfig.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Orvexa::Common {

class IBaseClient {
public:
    virtual ~IBaseClient() = default;

    AdEvent<> OnAdLoaded;
    AdEvent<std::string> OnAdFailedToLoad;
    AdEvent<> OnAdOpened;

    // Releases the SDK's advertisement; the client may load again.
    virtual void Destroy() = 0;
};

// The full-screen kinds: loaded for an ad unit, shown once, closed.
class IFullScreenClient : public IBaseClient {
public:
    AdEvent<> OnAdShowFailed;
    AdEvent<> OnAdClosed;

    virtual void LoadAd(const std::string& adUnitId) = 0;
    virtual void Show() = 0;
};

class IAppOpenClient : public IFullScreenClient {};

class IInterstitialClient : public IFullScreenClient {};

class IRewardClient : public IFullScreenClient {
public:
    // The player earned the reward; comes before OnAdClosed.
    AdEvent<> OnReward;
};

class IBannerClient : public IBaseClient {
public:
    AdEvent<> OnRefresh;

    // Makes the banner for the ad unit, at `position` or the SDK's default
    // place (the top); then LoadAd loads it.
    virtual void CreateBanner(const std::string& adUnitId, BannerSize size, std::optional<BannerPosition> position) = 0;
    virtual void LoadAd() = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
};

// Makes the clients of one platform.
class IClientFactory {
public:
    virtual ~IClientFactory() = default;
    virtual std::unique_ptr<IAppOpenClient> CreateAppOpenClient() = 0;
    virtual std::unique_ptr<IBannerClient> CreateBannerClient() = 0;
    virtual std::unique_ptr<IInterstitialClient> CreateInterstitialClient() = 0;
    virtual std::unique_ptr<IRewardClient> CreateRewardClient() = 0;
};

// The Android-side advertising SDK: its start and its clients.
class IAdsSdk : public IClientFactory {
public:
    // Starts the SDK with `config`; exactly one of the two completions runs
    // later, on the SDK's thread; the failure carries the SDK's reason.
    virtual void InitWith(const AppConfig& config, std::function<void()> onInitSuccess,
                          std::function<void(std::string reason)> onInitFailed) = 0;
};

} // namespace Orvexa::Common
