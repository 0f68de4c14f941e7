/*
 * Remembers whether the reward was earned and passes that on when the advertisement closes.
 */
#include "ads/RewardAd.h"

#include "base/Log.h"

namespace Orvexa {

RewardAd::RewardAd(std::string unit, std::unique_ptr<Common::IRewardClient> adClient,
                   std::shared_ptr<base::MainThreadQueue> mainQueue)
    : FullScreenView(std::move(unit), std::move(adClient), std::move(mainQueue))
{
    client->OnReward.subscribe([this] { canReward = true; });
    client->OnAdClosed.subscribe([this] {
        // Copied now, because the notification runs later from the queue.
        bool rewarded = canReward;
        close([rewarded](RewardAd& view) { view.OnAdClosed.invoke(rewarded); });
    });
}

void RewardAd::Show(std::function<void(bool rewarded)> action)
{
    if (!isLoaded) {
        base::Log::write("Ad not loaded");
        // The action is dropped here without being called, and earlier closed listeners stay.
        return;
    }
    OnAdClosed.replaceWith(std::move(action));
    FullScreenView::Show();
}

} // namespace Orvexa
