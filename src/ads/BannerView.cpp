/*
 * Wraps one SDK banner client and passes its notifications on as the view's own events. Create
 * builds the view, and the constructor makes the SDK banner before it subscribes to the client.
 * Create then starts the load, and each client notification goes through detail::deliver before
 * listeners of the view hear it.
 */
#include "ads/BannerView.h"

namespace Orvexa {

std::shared_ptr<BannerView> BannerView::Create(std::string adUnitId, BannerSize size, std::optional<BannerPosition> position,
                                               std::unique_ptr<Common::IBannerClient> client,
                                               std::shared_ptr<base::MainThreadQueue> queue)
{
    // The load starts only once a shared_ptr owns the view, because shared_from_this and
    // weak_from_this do not work inside the constructor.
    std::shared_ptr<BannerView> view(
        new BannerView(std::move(adUnitId), size, position, std::move(client), std::move(queue)));
    view->LoadAd();
    return view;
}

BannerView::BannerView(std::string unit, BannerSize bannerSize, std::optional<BannerPosition> place,
                       std::unique_ptr<Common::IBannerClient> adClient, std::shared_ptr<base::MainThreadQueue> mainQueue)
    : adUnitId(std::move(unit)), size(bannerSize), position(place), queue(std::move(mainQueue)), client(std::move(adClient))
{
    client->CreateBanner(adUnitId, size, position);
    // The banner loads as it is made, before anyone can listen to it: who
    // listens is asked on the main thread, when the load is delivered, not
    // on the SDK's thread, which may answer before the caller subscribed.
    client->OnAdLoaded.subscribe([this] {
        detail::deliver(*this, [](BannerView& view) {
            if (view.OnBannerAdloaded.hasListeners())
                view.isLoaded = true;
            view.OnBannerAdloaded.invoke();
        });
    });
    client->OnAdFailedToLoad.subscribe([this](const std::string& error) {
        detail::deliver(*this, [error](BannerView& view) { view.OnBannerAdfailed.invoke(error); });
    });
    client->OnAdOpened.subscribe([this] { detail::deliver(*this, [](BannerView& view) { view.OnBannerAdOpened.invoke(); }); });
    client->OnRefresh.subscribe([this] { detail::deliver(*this, [](BannerView& view) { view.OnBannerAdRefresh.invoke(); }); });
}

void BannerView::LoadAd() { client->LoadAd(); }

void BannerView::Show() { client->Show(); }

void BannerView::Hide() { client->Hide(); }

void BannerView::Destroy()
{
    // A destroyed banner must not go on reporting itself as loaded, so the flag is cleared along
    // with the client's banner.
    isLoaded = false;
    client->Destroy();
}

std::string BannerView::ToString() const
{
    // Indexed by the BannerSize number, so the order must follow the enum: ADAPTIVE_BANNER is 5
    // and picks the sixth name. The assertion below checks the count, not the order.
    static constexpr const char* sizeNames[] = {"STANDARD_BANNER",  "LARGE_BANNER",    "IAB_MEDIUM_RECTANGLE",
                                                "IAB_FULLSIZE_BANNER", "IAB_LEADERBOARD", "ADAPTIVE_BANNER"};
    static_assert(std::size(sizeNames) == dummyBannerSizes.size());
    std::string text = "BannerView(" + adUnitId + ", " + sizeNames[static_cast<int>(size)] + ", ";
    text += !position ? "default" : *position == BannerPosition::TOP ? "TOP" : "BOTTOM";
    return text + ")";
}

} // namespace Orvexa
