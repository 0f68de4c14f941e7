/*
 * Builds the list entry that both the live room and the test room start from, leaving the users
 * for them to fill in.
 */
#include "server/game/RoomListing.h"

namespace gameserver {

net::protocol::RoomInfo roomListing(std::int32_t id, const net::protocol::RoomSettings& settings, std::size_t userCount)
{
    net::protocol::RoomInfo info;
    info.id = id;
    info.name = settings.name;
    info.group = settings.group;
    info.isGame = settings.isGame;
    info.isHidden = settings.isHidden;
    // Tells only that a password is set, not the password.
    info.isPasswordProtected = !settings.password.empty();
    info.maxUsers = settings.maxUsers;
    info.maxSpectators = settings.maxSpectators;
    info.userCount = static_cast<std::int32_t>(userCount);
    return info;
}

} // namespace gameserver
