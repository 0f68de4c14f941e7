// How the advertisement views hand their client's notifications to the
// game: the client reports on the SDK's thread, where the view writes its
// flags at once and queues the notification; the bridge drains the queue on
// the main thread once a frame, and the notification reaches whoever
// listens to the view by then. A view that is gone by then is skipped:
// queued work holds it weakly, so a view never dies on the SDK's thread.
#pragma once

#include "ads/AdClients.h"
#include "base/MainThreadQueue.h"

#include <atomic>
#include <memory>
#include <string>

namespace Orvexa::detail {

// Runs `deliver(view)` on the main thread if the view still lives then.
template <class View, class Deliver>
void deliver(View& view, Deliver work)
{
    view.queue->post([weak = view.weak_from_this(), work = std::move(work)] {
        if (auto alive = weak.lock())
            work(*alive);
    });
}

// The notifications the three full-screen views share. `View` has the
// events OnAdLoaded, OnAdFailedToLoad, OnAdOpened and OnAdShowFailed and
// the atomic flags isLoaded and onScreen.
template <class View>
void relayFullScreen(View& view, Common::IFullScreenClient& client)
{
    client.OnAdLoaded.subscribe([&view] {
        view.isLoaded = true;
        deliver(view, [](View& v) { v.OnAdLoaded.invoke(); });
    });
    client.OnAdFailedToLoad.subscribe([&view](const std::string& error) {
        deliver(view, [error](View& v) { v.OnAdFailedToLoad.invoke(error); });
    });
    client.OnAdOpened.subscribe([&view] { deliver(view, [](View& v) { v.OnAdOpened.invoke(); }); });
    client.OnAdShowFailed.subscribe([&view] {
        view.onScreen = false;
        deliver(view, [](View& v) { v.OnAdShowFailed.invoke(); });
    });
}

} // namespace Orvexa::detail
