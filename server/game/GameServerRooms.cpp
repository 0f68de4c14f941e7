// The room half of the game server: join, create, leave, the traffic inside
// rooms, and the room list with its followers.
#include "server/game/GameServer.h"

#include "base/Log.h"

#include <algorithm>

namespace gameserver {

namespace protocol = net::protocol;

// Turns users' room requests into changes to the rooms and messages to those who should hear of
// them. A join or create request passes its checks and then goes through join, a departure goes
// through leave, and these two keep a room's members and the user's own `rooms` in step. Several
// records must agree on a room: `rooms`, `roomZones`, the zone's `roomNames`, and `listedRooms`
// with `inRoomList`; handleCreate fills them and removeRoomIfEmpty clears them. Extensions run in
// the middle of these calls, so endFaultedRoom posts the close to `io` instead of closing on the
// spot.
void GameServer::handleJoin(User& user, const net::ParamObject& message)
{
    auto roomId = message.GetInt("id");
    Room* room = roomId ? findRoom(*roomId) : nullptr;
    auto refuse = [&](std::string_view text) { send(user, protocol::errorMessage(protocol::roomJoinError, text)); };
    // A room of another zone gets the same answer as an unknown id. The `at` relies on `rooms` and
    // `roomZones` gaining and losing a room together.
    if (room == nullptr || roomZones.at(room->id()) != user.zone)
        return refuse("The room does not exist");
    if (room->contains(user.id)) {
        // Joining again (after a reconnection, say) confirms the seat.
        std::erase(user.rooms, room->id());
        // Moved to the end, because the handlers take `rooms.back()` as the room meant when a
        // request names none.
        user.rooms.push_back(room->id());
        net::ParamObject joined = protocol::message(protocol::roomJoined);
        joined.PutParamObject("room", protocol::toParamObject(room->room()));
        joined.PutInt("playerId", seatOf(*room, user.id));
        send(user, joined);
        return;
    }
    Admission admission;
    if (room->extension())
        containExtensionCall(*room, [&] { admission = room->extension()->admit(UserInfo{user.id, user.name, 0}); });
    // Asked after admit, so that a room marked as ending during that very call refuses as well.
    if (room->isEnding())
        return refuse("The room is closing");
    if (admission.kind == Admission::Kind::Refuse)
        return refuse(admission.refusal);
    // An extension that assigns a seat lets the user past the lock, but not past the checks below:
    // capacity, the room cap and the password still apply.
    const bool onSeat = admission.kind == Admission::Kind::OnSeat;
    if (!onSeat && room->isLocked())
        return refuse("The room is locked");
    if (room->isFull() || (onSeat && !room->isSeatFree(admission.seat)))
        return refuse("The room is full");
    if (user.rooms.size() >= config.maxRoomsPerUser)
        return refuse("You are in too many rooms");
    // A missing password counts as an empty one, which cannot match here because the room's own is
    // not empty.
    if (!room->settings().password.empty() && message.GetUtfString("password").value_or("") != room->settings().password)
        return refuse("The room password is wrong");
    join(user, *room, onSeat ? admission.seat : 0);
}

void GameServer::handleCreate(User& user, const net::ParamObject& message)
{
    auto requested = message.GetParamObject("room");
    std::optional<protocol::RoomSettings> settings = requested ? protocol::roomSettingsFromParamObject(*requested) : std::nullopt;
    auto refuse = [&](std::string_view text) { send(user, protocol::errorMessage(protocol::roomCreateError, text)); };
    if (!settings || !isValidName(settings->name, config.maxRoomNameBytes) || !isValidName(settings->group, config.maxRoomNameBytes) ||
        settings->maxUsers < 1 || settings->maxUsers > config.maxUsersPerRoom || settings->maxSpectators < 0 ||
        settings->maxSpectators > config.maxUsersPerRoom)
        return refuse("The room settings are not valid");
    Zone& zone = *user.zone;
    if (zone.roomNames.contains(settings->name))
        return refuse("A room with that name exists");
    const bool joining = message.GetBool("join").value_or(true);
    const auto leaveId = message.GetInt("leaveId");
    // Rooms that are gone or have gained members since stop counting against the cap on empty
    // rooms checked below.
    std::erase_if(user.createdEmpty, [&](std::int32_t roomId) {
        Room* created = findRoom(roomId);
        return created == nullptr || !created->members().empty();
    });
    // A `leaveId` counts only if the user is in that room. With a cap of 3 and 3 rooms joined,
    // leaving one gives 3 - 1 = 2 and the create passes; without it 3 >= 3 refuses. The
    // subtraction cannot wrap, since a room to leave means at least one is joined.
    const bool leavesOne = leaveId && std::find(user.rooms.begin(), user.rooms.end(), *leaveId) != user.rooms.end();
    if (joining && user.rooms.size() - (leavesOne ? 1 : 0) >= config.maxRoomsPerUser)
        return refuse("You are in too many rooms");
    if (!joining && user.createdEmpty.size() >= config.maxRoomsPerUser)
        return refuse("You have too many empty rooms");
    // Stays null when the settings name no extension, and the room then runs without one. A named
    // extension must match in both id and class.
    const ExtensionKind* kind = nullptr;
    if (!settings->extensionId.empty()) {
        auto found = extensions.find(settings->extensionId);
        if (found == extensions.end() || found->second.className != settings->extensionClass)
            return refuse("The room extension does not exist");
        kind = &found->second;
    }

    const std::int32_t roomId = nextRoomId++;
    // The settings are moved into the room here, so everything below reads them through
    // `room.settings()`.
    auto created = std::make_unique<Room>(*this, io, roomId, std::move(*settings));
    Room& room = *created;
    // The extension is made before the room is listed, so that what it sets
    // at once (locked, hidden) is what the room list first shows.
    if (kind != nullptr) {
        // Nothing is registered yet, so on failure the return only has to let `created` destroy
        // the room. The id it took is not used again.
        try {
            room.setExtension(kind->factory(room));
        } catch (const std::exception& error) {
            base::Log::write("game server: the extension of room \"", room.settings().name, "\" failed to start: ", error.what());
            return refuse("The room could not be set up");
        }
    }
    // Moving the pointer does not move the Room, so `room` stays valid. From here on
    // removeRoomIfEmpty is what undoes these entries.
    rooms.emplace(roomId, std::move(created));
    roomZones[roomId] = &zone;
    zone.roomNames.insert(room.settings().name);
    // A room its extension locked at once stays off the list until roomListingChanged finds it
    // unlocked.
    if (zone.lists(room.settings().group) && !room.isLocked()) {
        zone.listedRooms.push_back(roomId);
        room.inRoomList = true;
    }
    net::ParamObject added = protocol::message(protocol::roomAdded);
    added.PutParamObject("room", protocol::toParamObject(room.listing()));
    // A creator who follows the list gets the message through the zone, and the condition below
    // keeps it from getting a second copy.
    if (room.inRoomList)
        sendToZone(zone, room.settings().group, added);
    // The creator hears of its room even when it follows no room list.
    if (!room.inRoomList || !zone.listeners.contains(user.id))
        send(user, added);

    if (!joining) {
        user.createdEmpty.push_back(roomId);
        return;
    }
    // The old room is left only after the last possible refusal, so a failed create leaves the
    // user where it was. Leaving before joining also keeps the user within the cap.
    if (leavesOne)
        leave(user, *findRoom(*leaveId));
    join(user, room);
}

void GameServer::handleLeave(User& user, const net::ParamObject& message)
{
    // Without an id the room joined last is meant. A user in no room falls back to 0, and the
    // membership check below turns that away along with wrong ids.
    std::int32_t roomId = message.GetInt("id").value_or(user.rooms.empty() ? 0 : user.rooms.back());
    Room* room = findRoom(roomId);
    if (room == nullptr || !room->contains(user.id)) {
        send(user, protocol::errorMessage(protocol::requestError, "You are not in that room"));
        return;
    }
    leave(user, *room);
}

void GameServer::handleExtension(User& user, const net::ParamObject& message)
{
    auto command = message.GetUtfString("cmd");
    std::int32_t roomId = message.GetInt("roomId").value_or(user.rooms.empty() ? 0 : user.rooms.back());
    Room* room = findRoom(roomId);
    if (!command) {
        send(user, protocol::errorMessage(protocol::requestError, "The extension request lacks a command"));
        return;
    }
    if (room == nullptr || !room->contains(user.id)) {
        send(user, protocol::errorMessage(protocol::requestError, "You are not in that room"));
        return;
    }
    if (room->extension() == nullptr) {
        send(user, protocol::errorMessage(protocol::requestError, "The room has no extension"));
        return;
    }
    // A room marked as ending may still exist until its posted close runs; its extension gets no
    // more requests in that time.
    if (room->isEnding()) {
        send(user, protocol::errorMessage(protocol::requestError, "The room is closing"));
        return;
    }
    // Name and seat come from the server's own records and not from the message, so a client
    // cannot speak for another player.
    const UserInfo sender{user.id, user.name, seatOf(*room, user.id)};
    const ParamObject params = message.GetParamObject("params").value_or(ParamObject{});
    containExtensionCall(*room, [&] { room->extension()->handleRequest(*command, sender, params); });
}

void GameServer::handleObjectMessage(User& user, const net::ParamObject& message)
{
    std::int32_t roomId = message.GetInt("roomId").value_or(user.rooms.empty() ? 0 : user.rooms.back());
    Room* room = findRoom(roomId);
    if (room == nullptr || !room->contains(user.id)) {
        send(user, protocol::errorMessage(protocol::requestError, "You are not in that room"));
        return;
    }
    net::ParamObject forwarded = protocol::message(protocol::objectMessage);
    forwarded.PutInt("roomId", roomId);
    forwarded.PutParamObject("sender", protocol::toParamObject(UserInfo{user.id, user.name, seatOf(*room, user.id)}));
    forwarded.PutParamObject("params", message.GetParamObject("params").value_or(ParamObject{}));
    // Encoded once and the same bytes sent to each recipient. The sender gets no copy, and members
    // without a connection miss the message.
    const std::string frame = net::encodeFrame(forwarded);
    for (const UserInfo& member : room->members())
        if (member.id != user.id)
            if (User* recipient = findUser(member.id); recipient && recipient->connection)
                recipient->connection->sendFrame(frame);
}

// Does no checking of its own: the callers have settled capacity, lock and password. A
// `seatNumber` of 0 asks for no particular seat.
void GameServer::join(User& user, Room& room, std::int32_t seatNumber)
{
    // The seat that `add` returns is the one announced, not the one asked for.
    const std::int32_t seat = room.add(user.id, user.name, seatNumber);
    user.rooms.push_back(room.id());
    const UserInfo entered{user.id, user.name, seat};

    net::ParamObject enteredMessage = protocol::message(protocol::userEntered);
    enteredMessage.PutInt("roomId", room.id());
    enteredMessage.PutParamObject("user", protocol::toParamObject(entered));
    const std::string frame = net::encodeFrame(enteredMessage);
    for (const UserInfo& member : room.members())
        if (member.id != user.id)
            if (User* other = findUser(member.id); other && other->connection)
                other->connection->sendFrame(frame);

    net::ParamObject joined = protocol::message(protocol::roomJoined);
    joined.PutParamObject("room", protocol::toParamObject(room.room()));
    joined.PutInt("playerId", seat);
    send(user, joined);
    // Runs before the room update, so a user who has just sat down in a game room no longer
    // follows the list and is spared the update.
    updateListening(user);
    sendRoomUpdate(room);
    // Told last, so that whatever the extension sends on this event reaches the newcomer after its
    // `roomJoined`.
    if (room.extension())
        containExtensionCall(room, [&] { room.extension()->userJoined(entered); });
}

void GameServer::leave(User& user, Room& room)
{
    // Taken before the removal below, after which the seat could no longer be looked up.
    const UserInfo left{user.id, user.name, seatOf(room, user.id)};
    net::ParamObject leftMessage = protocol::message(protocol::userLeft);
    leftMessage.PutInt("roomId", room.id());
    leftMessage.PutParamObject("user", protocol::toParamObject(left));
    const std::string frame = net::encodeFrame(leftMessage);
    // The leaver hears it too: that is how a client learns it is out. A
    // user the server is removing learns it from its `lost` alone, so that
    // the reason is the first thing it hears.
    for (const UserInfo& member : room.members())
        if (User* other = findUser(member.id); other && other->connection && !(other == &user && user.leaving))
            other->connection->sendFrame(frame);
    room.remove(user.id);
    std::erase(user.rooms, room.id());
    if (room.extension())
        containExtensionCall(room, [&] { room.extension()->userLeft(left); });
    // The order matters: the update needs the room to exist, the next call may destroy it, and
    // `room` must not be touched after that. Listening comes last, so a list sent to the leaver
    // already lacks a room that has just gone.
    sendRoomUpdate(room);
    removeRoomIfEmpty(room.id());
    updateListening(user);
}

void GameServer::removeRoomIfEmpty(std::int32_t roomId)
{
    Room* room = findRoom(roomId);
    // A room kept when empty goes only once it is marked as ending; other rooms go as soon as the
    // last member is out.
    if (room == nullptr || !room->members().empty() || (room->isKeptWhenEmpty() && !room->isEnding()))
        return;
    Zone& zone = *roomZones.at(roomId);
    // A copy, since erasing the room below destroys its settings while the message still needs the
    // group.
    const std::string group = room->settings().group;
    const bool wasListed = room->inRoomList;
    zone.roomNames.erase(room->settings().name);
    if (wasListed)
        std::erase(zone.listedRooms, roomId);
    roomZones.erase(roomId);
    rooms.erase(roomId);
    if (!wasListed)
        return;
    net::ParamObject removed = protocol::message(protocol::roomRemoved);
    removed.PutInt("id", roomId);
    sendToZone(zone, group, removed);
}

void GameServer::endFaultedRoom(Room& room, std::string_view what)
{
    base::Log::write("game server: the extension of room ", room.id(), " (\"", room.settings().name, "\") failed: ", what, "; the room closes");
    // Marked at once so that joins and extension requests are refused from now on; the close
    // itself waits until the failed call has unwound.
    room.markEnding();
    scheduleRoomClose(room.id());
}

void GameServer::scheduleRemovalIfEmpty(std::int32_t roomId)
{
    // After the extension's current call, which may be in the room's
    // destruction's way.
    asio::post(io, [this, roomId] {
        // The id is captured instead of a reference because the room may be gone by the time this
        // runs. `running` is read then too, so a posted removal does nothing after a stop.
        if (running)
            removeRoomIfEmpty(roomId);
    });
}

void GameServer::scheduleRoomClose(std::int32_t roomId)
{
    asio::post(io, [this, roomId] {
        if (running)
            closeRoom(roomId);
    });
}

void GameServer::closeRoom(std::int32_t roomId)
{
    Room* room = findRoom(roomId);
    // Closing the same room twice is harmless: the second call finds nothing.
    if (room == nullptr)
        return;
    // Without the mark, a room kept when empty would outlive its last member.
    room->markEnding();
    // The ids are copied because leave changes the member list during the loop.
    std::vector<std::int32_t> members;
    for (const UserInfo& member : room->members())
        members.push_back(member.id);
    for (std::int32_t userId : members) {
        // Looked up anew each time, since the last leave destroys the room. With members 7 and 9,
        // leaving 7 keeps it, leaving 9 removes it, and the final call below finds nothing to do.
        Room* still = findRoom(roomId);
        if (still == nullptr)
            return;
        if (User* user = findUser(userId))
            leave(*user, *still);
        else
            still->remove(userId);
    }
    // A room without users goes at once; one whose last user was not a
    // session of ours (never the case) goes here.
    removeRoomIfEmpty(roomId);
}

void GameServer::roomListingChanged(Room& room)
{
    auto zoneOf = roomZones.find(room.id());
    if (zoneOf == roomZones.end() || !zoneOf->second->lists(room.settings().group))
        return; // not registered yet (its extension is being made), or never listed
    Zone& zone = *zoneOf->second;
    const std::string& group = room.settings().group;
    net::ParamObject removed = protocol::message(protocol::roomRemoved);
    removed.PutInt("id", room.id());
    net::ParamObject added = protocol::message(protocol::roomAdded);
    added.PutParamObject("room", protocol::toParamObject(room.listing()));
    // Locking takes the room off the list, and followers hear of it only if it was there.
    // `inRoomList` and `listedRooms` change together in every branch.
    if (room.isLocked()) {
        if (!room.inRoomList)
            return;
        std::erase(zone.listedRooms, room.id());
        room.inRoomList = false;
        sendToZone(zone, group, removed);
        return;
    }
    if (room.inRoomList) {
        // Followers replace the room's entry: removed, then added anew.
        sendToZone(zone, group, removed);
    } else {
        zone.listedRooms.push_back(room.id());
        room.inRoomList = true;
    }
    sendToZone(zone, group, added);
}

void GameServer::send(const User& user, const net::ParamObject& message)
{
    // A message for a user without a connection is dropped here, not stored for later.
    if (user.connection)
        user.connection->send(message);
}

void GameServer::sendToZone(const Zone& zone, const std::string& group, const net::ParamObject& message)
{
    // The group only decides whether the zone shows such rooms at all; the message then goes to
    // every connected listener, whatever the group.
    if (!zone.lists(group))
        return;
    const std::string frame = net::encodeFrame(message);
    for (std::int32_t id : zone.listeners)
        if (User* user = findUser(id); user && user->connection)
            user->connection->sendFrame(frame);
}

void GameServer::sendExtensionResponse(std::int32_t userId, std::int32_t roomId, std::string_view command, const ParamObject& params)
{
    // Looked up by id because an extension may answer a user who has left the server meanwhile;
    // the response is then dropped.
    User* user = findUser(userId);
    if (user == nullptr || !user->connection)
        return;
    net::ParamObject response = protocol::message(protocol::extensionResponse);
    response.PutUtfString("cmd", std::string(command));
    response.PutInt("roomId", roomId);
    response.PutParamObject("params", params);
    user->connection->send(response);
}

void GameServer::sendRoomUpdate(const Room& room)
{
    // Followers have no entry to update for a room that is not listed.
    if (!room.inRoomList)
        return;
    net::ParamObject update = protocol::message(protocol::roomUpdated);
    update.PutInt("id", room.id());
    update.PutInt("userCount", static_cast<std::int32_t>(room.members().size()));
    update.PutInt("spectatorCount", 0);
    sendToZone(*roomZones.at(room.id()), room.settings().group, update);
}

void GameServer::sendRoomList(const User& user)
{
    if (!user.connection)
        return;
    // Thousands of rooms go to every login: each is encoded once, not once
    // a login.
    const Zone& zone = *user.zone;
    std::vector<net::EncodedMember> chunk;
    std::size_t sent = 0;
    // Runs at least once, so an empty list still yields one frame with `last` set. With 100 rooms
    // a frame, say, 250 rooms go as 100, 100 and 50, and 200 go as two frames, the second being
    // the last.
    do {
        chunk.clear();
        for (; sent < zone.listedRooms.size() && chunk.size() < protocol::roomsPerListFrame; ++sent)
            chunk.push_back(rooms.at(zone.listedRooms[sent])->encodedListing());
        net::ParamObject list = protocol::message(protocol::roomList);
        list.PutBool("last", sent == zone.listedRooms.size());
        user.connection->sendFrame(net::encodeFrameWith(list, "rooms", chunk));
    } while (sent < zone.listedRooms.size());
}

void GameServer::updateListening(User& user, bool sendListWhenStarting)
{
    if (user.leaving)
        return;
    // Being in one game room is enough to stop following the list, even if the user is in other
    // rooms too.
    const bool atTable = std::any_of(user.rooms.begin(), user.rooms.end(), [&](std::int32_t roomId) {
        Room* room = findRoom(roomId);
        return room && room->settings().isGame;
    });
    if (atTable) {
        // `insert().second` in the next branch is true only for a user who was not yet following,
        // so the whole list goes out when following starts and not on each later call.
        user.zone->listeners.erase(user.id);
    } else if (user.zone->listeners.insert(user.id).second && sendListWhenStarting) {
        sendRoomList(user);
    }
}

} // namespace gameserver
