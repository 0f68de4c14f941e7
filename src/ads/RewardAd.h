// A rewarded advertisement: the player watches it for a reward. Its closed
// notification says whether the reward was earned. It is shown once; after
// it closes its SDK advertisement is destroyed, and the next one is a new
// view.
#pragma once

#include "ads/AdClients.h"
#include "ads/AdEvent.h"
#include "ads/ViewDelivery.h"
#include "base/MainThreadQueue.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace Orvexa {

class RewardAd : public std::enable_shared_from_this<RewardAd> {
public:
    static std::shared_ptr<RewardAd> Create(std::string adUnitId, std::unique_ptr<Common::IRewardClient> client,
                                            std::shared_ptr<base::MainThreadQueue> queue);
    RewardAd(const RewardAd&) = delete;
    RewardAd& operator=(const RewardAd&) = delete;

    AdEvent<> OnAdLoaded;
    AdEvent<std::string> OnAdFailedToLoad;
    // true when the player earned the reward before it closed.
    AdEvent<bool> OnAdClosed;
    AdEvent<> OnAdOpened;
    AdEvent<> OnAdShowFailed;

    void LoadAd();
    // Not loaded: writes "Ad not loaded" and does nothing. Otherwise
    // `action` becomes the only closed listener and the advertisement shows.
    void Show(std::function<void(bool rewarded)> action);
    void Destroy();
    bool IsLoaded() const { return isLoaded; }
    bool OnScreen() const { return onScreen; }
    const std::string& AdUnitId() const { return adUnitId; }

private:
    friend class OrvexaAds;
    template <class View, class Deliver>
    friend void detail::deliver(View&, Deliver);
    template <class View>
    friend void detail::relayFullScreen(View&, Common::IFullScreenClient&);

    RewardAd(std::string adUnitId, std::unique_ptr<Common::IRewardClient> client, std::shared_ptr<base::MainThreadQueue> queue);
    // Another rewarded advertisement became current: destroyed now when off
    // screen (on screen it is destroyed when it closes anyway).
    void Retire();

    std::string adUnitId;
    std::shared_ptr<base::MainThreadQueue> queue;
    std::atomic<bool> isLoaded{false};
    std::atomic<bool> onScreen{false};
    std::atomic<bool> canReward{false};
    std::unique_ptr<Common::IRewardClient> client; // last: goes first
};

} // namespace Orvexa
