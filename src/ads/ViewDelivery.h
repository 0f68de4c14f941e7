// How the advertisement views hand their client's notifications to the
// game: the client reports on the SDK's thread, where the view writes its
// flags at once and queues the notification; the bridge drains the queue on
// the main thread once a frame, and the notification reaches whoever
// listens to the view by then. A view that is gone by then is skipped:
// queued work holds it weakly, so a view never dies on the SDK's thread.
#pragma once

#include "base/MainThreadQueue.h"

#include <memory>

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

} // namespace Orvexa::detail
