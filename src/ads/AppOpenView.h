// The start-up (app-open) advertisement. It is shown once; after it closes
// its SDK advertisement is destroyed.
#pragma once

#include "ads/AdClients.h"
#include "ads/AdEvent.h"
#include "ads/ViewDelivery.h"
#include "base/MainThreadQueue.h"

#include <atomic>
#include <memory>
#include <string>

namespace Orvexa {

class AppOpenView : public std::enable_shared_from_this<AppOpenView> {
public:
    static std::shared_ptr<AppOpenView> Create(std::string adUnitId, std::unique_ptr<Common::IAppOpenClient> client,
                                               std::shared_ptr<base::MainThreadQueue> queue);
    AppOpenView(const AppOpenView&) = delete;
    AppOpenView& operator=(const AppOpenView&) = delete;

    AdEvent<> OnAdLoaded;
    AdEvent<std::string> OnAdFailedToLoad;
    AdEvent<> OnAdClosed;
    AdEvent<> OnAdOpened;
    AdEvent<> OnAdShowFailed;

    void LoadAd();
    void Show();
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

    AppOpenView(std::string adUnitId, std::unique_ptr<Common::IAppOpenClient> client,
                std::shared_ptr<base::MainThreadQueue> queue);
    void Retire();

    std::string adUnitId;
    std::shared_ptr<base::MainThreadQueue> queue;
    std::atomic<bool> isLoaded{false};
    std::atomic<bool> onScreen{false};
    std::unique_ptr<Common::IAppOpenClient> client; // last: goes first
};

} // namespace Orvexa
