// A full-screen advertisement between two moments of play. After it closes
// it loads again for the same ad unit, so the current interstitial is soon
// ready again; one the bridge has replaced is destroyed instead.
#pragma once

#include "ads/FullScreenView.h"

namespace Orvexa {

class InterstitialAd : public FullScreenView<InterstitialAd, Common::IInterstitialClient> {
private:
    friend FullScreenView;

    InterstitialAd(std::string adUnitId, std::unique_ptr<Common::IInterstitialClient> client,
                   std::shared_ptr<base::MainThreadQueue> queue);
};

} // namespace Orvexa
