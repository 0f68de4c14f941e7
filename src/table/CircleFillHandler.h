// The turn ring of a seat: a radial fill showing the share of the turn time
// left, with a marker riding the fill's edge.
#pragma once

#include "engine/Controller.h"

namespace Callbreak {

class CircleFillHandler : public engine::Controller {
public:
    // 1 full to 0 empty; written every frame by the table.
    float fillValue = 1;
    // The ring (an image with a radial fill).
    engine::Node* circleFillImage = nullptr;
    // The marker's arm, turned with the fill's edge, and the marker on it,
    // turned back so that it stays upright.
    engine::Node* fillHandler = nullptr;
    engine::Node* handlerEdgeImage = nullptr;

    void onUpdate() override { FillCircleValue(fillValue); }
    void FillCircleValue(float value);
};

} // namespace Callbreak
