// What the full-screen advertisement views (app-open, interstitial,
// rewarded) have in common: one SDK advertisement for one ad unit, loaded,
// shown once and closed, its client's notifications relayed to the game's
// listeners, and the flags the bridge reads. Each view adds what it does
// when the advertisement closes.
#pragma once

#include "ads/AdClients.h"
#include "ads/AdEvent.h"
#include "ads/ViewDelivery.h"
#include "base/MainThreadQueue.h"

#include <atomic>
#include <memory>
#include <string>

namespace Orvexa {

class OrvexaAds;

// `View` is the view deriving from this, `Client` its kind of client, and
// `ClosedArgs` what its closed notification carries.
template <class View, class Client, class... ClosedArgs>
class FullScreenView : public std::enable_shared_from_this<View> {
public:
    // A view of the advertisement `client` holds for `adUnitId`. Its
    // notifications reach the listeners through `queue`, on the thread that
    // drains it.
    static std::shared_ptr<View> Create(std::string adUnitId, std::unique_ptr<Client> client,
                                        std::shared_ptr<base::MainThreadQueue> queue)
    {
        return std::shared_ptr<View>(new View(std::move(adUnitId), std::move(client), std::move(queue)));
    }
    FullScreenView(const FullScreenView&) = delete;
    FullScreenView& operator=(const FullScreenView&) = delete;

    AdEvent<> OnAdLoaded;
    AdEvent<std::string> OnAdFailedToLoad;
    AdEvent<ClosedArgs...> OnAdClosed;
    AdEvent<> OnAdOpened;
    AdEvent<> OnAdShowFailed;

    void LoadAd() { client->LoadAd(adUnitId); }
    // Shows it (the caller has seen IsLoaded); the listeners stay.
    void Show()
    {
        isLoaded = false;
        onScreen = true;
        client->Show();
    }
    void Destroy()
    {
        isLoaded = false;
        client->Destroy();
    }
    bool IsLoaded() const { return isLoaded; }
    // Shown and not yet closed (or failed to show).
    bool OnScreen() const { return onScreen; }
    const std::string& AdUnitId() const { return adUnitId; }

protected:
    // The view listens to its client from the start, before the first load:
    // an SDK that answers at once on its own thread is not missed. The view
    // subscribes to the client's OnAdClosed itself and calls `close` there.
    FullScreenView(std::string unit, std::unique_ptr<Client> adClient, std::shared_ptr<base::MainThreadQueue> mainQueue)
        : adUnitId(std::move(unit)), queue(std::move(mainQueue)), client(std::move(adClient))
    {
        client->OnAdLoaded.subscribe([this] {
            isLoaded = true;
            detail::deliver(*this, [](FullScreenView& view) { view.OnAdLoaded.invoke(); });
        });
        client->OnAdFailedToLoad.subscribe([this](const std::string& error) {
            detail::deliver(*this, [error](FullScreenView& view) { view.OnAdFailedToLoad.invoke(error); });
        });
        client->OnAdOpened.subscribe(
            [this] { detail::deliver(*this, [](FullScreenView& view) { view.OnAdOpened.invoke(); }); });
        client->OnAdShowFailed.subscribe([this] {
            onScreen = false;
            detail::deliver(*this, [](FullScreenView& view) { view.OnAdShowFailed.invoke(); });
        });
    }

    // The advertisement closed: the view is off screen, `deliverClosed`
    // raises its closed notification on the main thread, and the SDK's
    // advertisement is destroyed.
    template <class Deliver>
    void close(Deliver deliverClosed)
    {
        onScreen = false;
        detail::deliver(*this, std::move(deliverClosed));
        client->Destroy();
    }
    // The same for a closed notification that carries nothing.
    void close()
    {
        close([](FullScreenView& view) { view.OnAdClosed.invoke(); });
    }

    std::string adUnitId;
    std::shared_ptr<base::MainThreadQueue> queue;
    std::atomic<bool> isLoaded{false};
    std::atomic<bool> onScreen{false};
    // Another view became the bridge's current one.
    std::atomic<bool> retired{false};
    // Last, so that it goes first: no SDK callback reaches a half-destroyed view.
    std::unique_ptr<Client> client;

private:
    friend class OrvexaAds;
    template <class AnyView, class Deliver>
    friend void detail::deliver(AnyView&, Deliver);

    // Another view became the bridge's current one: destroyed now when off
    // screen; on screen, when it closes.
    void Retire()
    {
        retired = true;
        if (!onScreen)
            Destroy();
    }
};

} // namespace Orvexa
