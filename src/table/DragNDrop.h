// Lets the player drag a card widget during the local turn: while the drag
// lasts and it is the local player's turn, the widget follows the pointer.
#pragma once

#include "engine/Controller.h"
#include "engine/Widgets.h"

namespace Callbreak {

class DragNDrop : public engine::Controller {
public:
    void onCreate() override;

private:
    engine::ScopedSubscription dragged;
};

} // namespace Callbreak
