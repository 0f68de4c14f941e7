// Highlights the item of a horizontal snap-scrolling carousel nearest to its
// centre: every item back to scale 1, the nearest one grown to 1.5.
#pragma once

#include "engine/Controller.h"
#include "engine/NodeRef.h"

#include <functional>

namespace Callbreak {

class Lobby : public engine::Controller {
public:
    // The carousel's index of the item closest to its centre.
    std::function<int()> content;
    // The parent of the carousel's items.
    engine::NodeRef ta;

    static constexpr float focusScale = 1.5f;
    static constexpr float focusSeconds = 0.5f;

    // Bound to the carousel's events by the scene.
    void focus();
};

} // namespace Callbreak
