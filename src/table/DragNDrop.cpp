/*
 * Moves a card widget with the pointer through a drag listener, which looks up the table and its
 * turn flag at each event.
 */
#include "table/DragNDrop.h"

#include "engine/Node.h"
#include "table/CallbreakController.h"

namespace Callbreak {

void DragNDrop::onCreate()
{
    dragged = node().addDraggable().onDrag.addListener([this](engine::Vec2 pointer) {
        CallbreakController* table = CallbreakController::instance;
        if (table != nullptr && table->isMyTurn)
            node().setWorldPosition(pointer);
    });
}

} // namespace Callbreak
