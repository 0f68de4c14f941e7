// A zone that dragged cards are dropped into: it takes a card from its fan
// (re-laying the fan) and lays its own cards out in four slots, bottom,
// right, top and left, as the seats sit.
#pragma once

#include "engine/Controller.h"
#include "engine/Widgets.h"

#include <cstdint>

namespace Callbreak {

class DropScript : public engine::Controller {
public:
    // A full zone refuses a drop: it holds at most this many cards.
    std::int32_t noOfSlots = 4;

    void onCreate() override;
    void OnDrop(engine::Node& dropped);
    void DropCardRotationNPosition();

private:
    engine::ScopedSubscription drops;
};

} // namespace Callbreak
