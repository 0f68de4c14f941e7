/*
 * Sends each request back unchanged through the room, which needs no state of its own.
 */
#include "server/game/EchoExtension.h"

namespace gameserver {

void EchoExtension::handleRequest(const std::string& command, const UserInfo& sender, const ParamObject& params)
{
    if (command == "echoRoom")
        room.sendToRoom(command, params);
    else
        room.send(command, params, {sender.id});
}

} // namespace gameserver
