// One row of the lobby's room list: the room's name, and a button that
// joins it.
#pragma once

#include "engine/Controller.h"
#include "engine/NodeRef.h"

#include <cstdint>

namespace Callbreak {

class GameListItem : public engine::Controller {
public:
    engine::NodeRef button;
    engine::NodeRef nameLabel;
    std::int32_t roomId = 0;
};

} // namespace Callbreak
