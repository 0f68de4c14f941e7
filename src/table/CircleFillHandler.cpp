/*
 * Draws one share of a turn as a ring fill and a matching marker angle; parts left null are
 * skipped.
 */
#include "table/CircleFillHandler.h"

#include "engine/Node.h"

namespace Callbreak {

void CircleFillHandler::FillCircleValue(float value)
{
    if (circleFillImage != nullptr && circleFillImage->image)
        circleFillImage->image->fillAmount = value;
    // A value of 0.25 turns the arm to -90 degrees and the marker to 90.
    if (fillHandler != nullptr)
        fillHandler->localEulerAngles.z = -360 * value;
    if (handlerEdgeImage != nullptr)
        handlerEdgeImage->localEulerAngles.z = 360 * value;
}

} // namespace Callbreak
