// A full-screen advertisement between two moments of play. After it closes
// it loads again for the same ad unit, so the current interstitial is soon
// ready again; one the bridge has replaced is destroyed instead.
#pragma once

#include "ads/AdClients.h"
#include "ads/AdEvent.h"
#include "ads/ViewDelivery.h"
#include "base/MainThreadQueue.h"

#include <atomic>
#include <memory>
#include <string>

namespace Orvexa {

class InterstitialAd : public std::enable_shared_from_this<InterstitialAd> {
public:
    // A view of the advertisement `client` holds for `adUnitId`. Its
    // notifications reach the listeners through `queue`, on the thread that
    // drains it.
    static std::shared_ptr<InterstitialAd> Create(std::string adUnitId, std::unique_ptr<Common::IInterstitialClient> client,
                                                  std::shared_ptr<base::MainThreadQueue> queue);
    InterstitialAd(const InterstitialAd&) = delete;
    InterstitialAd& operator=(const InterstitialAd&) = delete;

    AdEvent<> OnAdLoaded;
    AdEvent<std::string> OnAdFailedToLoad;
    AdEvent<> OnAdClosed;
    AdEvent<> OnAdOpened;
    AdEvent<> OnAdShowFailed;

    void LoadAd();
    // Shows it (the caller has seen IsLoaded); the listeners stay.
    void Show();
    void Destroy();
    bool IsLoaded() const { return isLoaded; }
    // Shown and not yet closed (or failed to show).
    bool OnScreen() const { return onScreen; }
    const std::string& AdUnitId() const { return adUnitId; }

private:
    friend class OrvexaAds;
    template <class View, class Deliver>
    friend void detail::deliver(View&, Deliver);
    template <class View>
    friend void detail::relayFullScreen(View&, Common::IFullScreenClient&);

    InterstitialAd(std::string adUnitId, std::unique_ptr<Common::IInterstitialClient> client,
                   std::shared_ptr<base::MainThreadQueue> queue);
    // Another interstitial became the bridge's current one: destroyed now
    // when off screen, else when it closes (instead of loading again).
    void Retire();

    std::string adUnitId;
    std::shared_ptr<base::MainThreadQueue> queue;
    std::atomic<bool> isLoaded{false};
    std::atomic<bool> onScreen{false};
    std::atomic<bool> retired{false};
    // Last, so that it goes first: no SDK callback reaches a half-destroyed view.
    std::unique_ptr<Common::IInterstitialClient> client;
};

} // namespace Orvexa
