/*
 * Turns a press on a hand card into a play through the table singleton, and picks the card's tint
 * each frame from the table's turn flags and its own button.
 */
#include "table/CardObject.h"

#include "base/Log.h"
#include "engine/Audio.h"
#include "engine/Node.h"
#include "table/CallbreakController.h"

namespace Callbreak {

void CardObject::DropCard()
{
    CallbreakController* table = CallbreakController::instance;
    if (table == nullptr)
        return;
    base::Log::write("MyTurn ", table->isMyTurn);
    base::Log::write("timerStarted ", table->timerStarted);
    base::Log::write("isConnected ", table->isConnected);
    if (table->mainPlayerSource != nullptr)
        table->mainPlayerSource->stop();
    if (!table->isMyTurn || !table->timerStarted || !table->isConnected)
        return;
    // Cleared before ThrowCard runs, so another press in the same turn stops at the check above.
    table->isMyTurn = false;
    base::Log::write("throw card");
    table->ThrowCard(card.index, node().localPosition);
    node().setActive(false);
}

void CardObject::onUpdate()
{
    CallbreakController* table = CallbreakController::instance;
    engine::Node& widget = node();
    if (!widget.image || !widget.button)
        return;
    // Without a table the card stays white.
    bool shade = table != nullptr && table->isMyTurn && table->timerStarted && !widget.button->interactable;
    widget.image->color = shade ? shaded : engine::Color::white();
}

} // namespace Callbreak
