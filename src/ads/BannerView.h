// A banner: a strip of advertisement at the top or bottom of the screen,
// made and loaded in one step and kept until destroyed. The SDK refreshes
// its content by itself.
#pragma once

#include "ads/AdClients.h"
#include "ads/AdEvent.h"
#include "ads/AdTypes.h"
#include "ads/ViewDelivery.h"
#include "base/MainThreadQueue.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>

namespace Orvexa {

class BannerView : public std::enable_shared_from_this<BannerView> {
public:
    // Makes the banner (at `position`, or the SDK's default place when
    // none is given) and loads it.
    static std::shared_ptr<BannerView> Create(std::string adUnitId, BannerSize size,
                                              std::optional<BannerPosition> position,
                                              std::unique_ptr<Common::IBannerClient> client,
                                              std::shared_ptr<base::MainThreadQueue> queue);
    BannerView(const BannerView&) = delete;
    BannerView& operator=(const BannerView&) = delete;

    AdEvent<> OnBannerAdloaded;
    AdEvent<std::string> OnBannerAdfailed;
    AdEvent<> OnBannerAdOpened;
    AdEvent<> OnBannerAdRefresh;

    void LoadAd();
    void Show();
    void Hide();
    void Destroy();
    // Set by a load only when someone listens to OnBannerAdloaded by the
    // frame that delivers it.
    bool IsLoaded() const { return isLoaded; }
    // "BannerView(ad unit, size, position)", for the log.
    std::string ToString() const;

private:
    template <class View, class Deliver>
    friend void detail::deliver(View&, Deliver);

    BannerView(std::string adUnitId, BannerSize size, std::optional<BannerPosition> position,
               std::unique_ptr<Common::IBannerClient> client, std::shared_ptr<base::MainThreadQueue> queue);

    std::string adUnitId;
    BannerSize size;
    std::optional<BannerPosition> position;
    std::shared_ptr<base::MainThreadQueue> queue;
    std::atomic<bool> isLoaded{false};
    std::unique_ptr<Common::IBannerClient> client; // last: goes first
};

} // namespace Orvexa
