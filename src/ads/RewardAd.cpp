#include "ads/RewardAd.h"

#include "base/Log.h"

namespace Orvexa {

std::shared_ptr<RewardAd> RewardAd::Create(std::string adUnitId, std::unique_ptr<Common::IRewardClient> client,
                                           std::shared_ptr<base::MainThreadQueue> queue)
{
    return std::shared_ptr<RewardAd>(new RewardAd(std::move(adUnitId), std::move(client), std::move(queue)));
}

RewardAd::RewardAd(std::string unit, std::unique_ptr<Common::IRewardClient> adClient,
                   std::shared_ptr<base::MainThreadQueue> mainQueue)
    : adUnitId(std::move(unit)), queue(std::move(mainQueue)), client(std::move(adClient))
{
    detail::relayFullScreen(*this, *client);
    client->OnReward.subscribe([this] { canReward = true; });
    client->OnAdClosed.subscribe([this] {
        onScreen = false;
        bool rewarded = canReward;
        detail::deliver(*this, [rewarded](RewardAd& view) { view.OnAdClosed.invoke(rewarded); });
        client->Destroy();
    });
}

void RewardAd::LoadAd() { client->LoadAd(adUnitId); }

void RewardAd::Show(std::function<void(bool rewarded)> action)
{
    if (!isLoaded) {
        base::Log::write("Ad not loaded");
        return;
    }
    OnAdClosed.replaceWith(std::move(action));
    isLoaded = false;
    onScreen = true;
    client->Show();
}

void RewardAd::Destroy()
{
    isLoaded = false;
    client->Destroy();
}

void RewardAd::Retire()
{
    if (!onScreen)
        Destroy();
}

} // namespace Orvexa
