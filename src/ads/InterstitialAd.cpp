#include "ads/InterstitialAd.h"

#include "ads/ViewDelivery.h"

namespace Orvexa {

std::shared_ptr<InterstitialAd> InterstitialAd::Create(std::string adUnitId,
                                                       std::unique_ptr<Common::IInterstitialClient> client,
                                                       std::shared_ptr<base::MainThreadQueue> queue)
{
    return std::shared_ptr<InterstitialAd>(new InterstitialAd(std::move(adUnitId), std::move(client), std::move(queue)));
}

InterstitialAd::InterstitialAd(std::string unit, std::unique_ptr<Common::IInterstitialClient> adClient,
                               std::shared_ptr<base::MainThreadQueue> mainQueue)
    : adUnitId(std::move(unit)), queue(std::move(mainQueue)), client(std::move(adClient))
{
    detail::relayFullScreen(*this, *client);
    client->OnAdClosed.subscribe([this] {
        onScreen = false;
        detail::deliver(*this, [](InterstitialAd& view) { view.OnAdClosed.invoke(); });
        client->Destroy();
        if (!retired)
            client->LoadAd(adUnitId);
    });
}

void InterstitialAd::LoadAd() { client->LoadAd(adUnitId); }

void InterstitialAd::Show()
{
    isLoaded = false;
    onScreen = true;
    client->Show();
}

void InterstitialAd::Destroy()
{
    isLoaded = false;
    client->Destroy();
}

void InterstitialAd::Retire()
{
    retired = true;
    if (!onScreen)
        Destroy();
}

} // namespace Orvexa
