// A rewarded advertisement: the player watches it for a reward. Its closed
// notification says whether the reward was earned (true when the player
// earned it before it closed). It is shown once; after it closes its SDK
// advertisement is destroyed, and the next one is a new view.
#pragma once

#include "ads/FullScreenView.h"

#include <functional>

namespace Orvexa {

class RewardAd : public FullScreenView<RewardAd, Common::IRewardClient, bool> {
public:
    // The client goes before canReward: no SDK callback reaches a
    // half-destroyed view.
    ~RewardAd() { client.reset(); }

    // Not loaded: writes "Ad not loaded" and does nothing. Otherwise
    // `action` becomes the only closed listener and the advertisement shows.
    void Show(std::function<void(bool rewarded)> action);

private:
    friend FullScreenView;

    RewardAd(std::string adUnitId, std::unique_ptr<Common::IRewardClient> client, std::shared_ptr<base::MainThreadQueue> queue);

    std::atomic<bool> canReward{false};
};

} // namespace Orvexa
