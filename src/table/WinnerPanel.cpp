/*
 * Copies the table's reward and player list into the panel on activation, matching players to
 * slots by list position, so the list must be in its final order beforehand.
 */
#include "table/WinnerPanel.h"

#include "engine/Node.h"
#include "table/CallbreakController.h"

namespace Callbreak {

void WinnerPanel::onActivate()
{
    CallbreakController* table = CallbreakController::instance;
    if (table == nullptr)
        return;
    if (chipsTxt != nullptr)
        chipsTxt->text->text = std::to_string(table->GetRewardChipByRoomID());
    for (std::size_t i = 0; i < playerNames.size() && i < table->players.size(); ++i) {
        const Player& player = table->players[i];
        if (playerNames[i] != nullptr)
            playerNames[i]->text->text = player.name;
        // An avatar id outside the picture list leaves the slot's earlier picture in place.
        if (avatarImages[i] != nullptr && player.avatarId >= 0 && player.avatarId < static_cast<int>(table->avatarSprites.size()))
            avatarImages[i]->image->sprite = table->avatarSprites[static_cast<std::size_t>(player.avatarId)];
    }
}

} // namespace Callbreak
