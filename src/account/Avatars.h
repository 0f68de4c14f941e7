// The picture of a profile's avatar index among the game's avatar pictures.
#pragma once

#include "engine/Sprite.h"

#include <cstddef>
#include <vector>

namespace Callbreak {

// The first picture for an index outside the list (a record written by
// another version of the game); none when there are no pictures.
inline engine::SpritePtr avatarPicture(const std::vector<engine::SpritePtr>& pictures, int avatarId)
{
    if (pictures.empty())
        return nullptr;
    const bool known = avatarId >= 0 && static_cast<std::size_t>(avatarId) < pictures.size();
    return pictures[known ? static_cast<std::size_t>(avatarId) : 0];
}

} // namespace Callbreak
