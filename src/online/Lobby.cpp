/*
 * Puts all carousel items back to normal size, then tweens the one nearest the centre up.
 */
#include "online/Lobby.h"

#include "engine/Engine.h"

namespace Callbreak {

void Lobby::focus()
{
    engine::Node* items = ta.get();
    if (items == nullptr || !content)
        return;
    for (std::size_t i = 0; i < items->childCount(); ++i)
        items->child(i).localScale = {1, 1, 1};
    // An index outside the items leaves them all at scale 1.
    const int closest = content();
    if (closest < 0 || static_cast<std::size_t>(closest) >= items->childCount())
        return;
    engine().tweens().scale(items->child(static_cast<std::size_t>(closest)),
                            engine::Vec3{focusScale, focusScale, focusScale}, focusSeconds);
}

} // namespace Callbreak
