// A scrolling list of buttons as a paged carousel: let go, and the list
// glides to the item nearest the last touched position; that item grows to
// full size while the others shrink to 80 %. It sits on the list's content
// object (its direct children are the items) and drives the list through
// the scroll bar, 0 at the first item and 1 at the last. A list needs at
// least two items.
#pragma once

#include "engine/Controller.h"
#include "engine/NodeRef.h"

#include <vector>

namespace Callbreak {

class ScrollSnaping : public engine::Controller {
public:
    // Scene data: the node whose scroll list holds the content.
    engine::NodeRef scrollbar;

    std::vector<engine::NodeRef> elements;
    std::vector<float> pos;
    float distance = 0;
    float halfDistance = 0;
    float scrollpos = 0;

    void onStart() override;
    void onActivate() override;
    void onUpdate() override;

private:
    // True when `scrollpos` lies strictly inside item i's band.
    bool inBand(std::size_t i) const;
};

} // namespace Callbreak
