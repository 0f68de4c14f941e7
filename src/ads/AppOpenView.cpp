#include "ads/AppOpenView.h"

namespace Orvexa {

std::shared_ptr<AppOpenView> AppOpenView::Create(std::string adUnitId, std::unique_ptr<Common::IAppOpenClient> client,
                                                 std::shared_ptr<base::MainThreadQueue> queue)
{
    return std::shared_ptr<AppOpenView>(new AppOpenView(std::move(adUnitId), std::move(client), std::move(queue)));
}

// The view listens to its client from the start, before the first load: an
// SDK that answers at once on its own thread is not missed.
AppOpenView::AppOpenView(std::string unit, std::unique_ptr<Common::IAppOpenClient> adClient,
                         std::shared_ptr<base::MainThreadQueue> mainQueue)
    : adUnitId(std::move(unit)), queue(std::move(mainQueue)), client(std::move(adClient))
{
    detail::relayFullScreen(*this, *client);
    client->OnAdClosed.subscribe([this] {
        onScreen = false;
        detail::deliver(*this, [](AppOpenView& view) { view.OnAdClosed.invoke(); });
        client->Destroy();
    });
}

void AppOpenView::LoadAd() { client->LoadAd(adUnitId); }

void AppOpenView::Show()
{
    isLoaded = false;
    onScreen = true;
    client->Show();
}

void AppOpenView::Destroy()
{
    isLoaded = false;
    client->Destroy();
}

void AppOpenView::Retire()
{
    if (!onScreen)
        Destroy();
}

} // namespace Orvexa
