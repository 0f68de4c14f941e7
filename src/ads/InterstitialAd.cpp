/*
 * Makes an interstitial load again each time it closes, unless it was retired.
 */
#include "ads/InterstitialAd.h"

namespace Orvexa {

InterstitialAd::InterstitialAd(std::string unit, std::unique_ptr<Common::IInterstitialClient> adClient,
                               std::shared_ptr<base::MainThreadQueue> mainQueue)
    : FullScreenView(std::move(unit), std::move(adClient), std::move(mainQueue))
{
    client->OnAdClosed.subscribe([this] {
        close();
        // Comes after close(), whose Destroy would otherwise undo the new load.
        if (!retired)
            client->LoadAd(adUnitId);
    });
}

} // namespace Orvexa
