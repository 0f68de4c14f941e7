/*
 * Keeps a local picture of the connection, the user and the rooms, and exchanges messages with the
 * server through a Network object. Requests are built as parameter objects and posted to the
 * network; they don't change the room state themselves. Answers come back as events, which
 * ProcessEvents takes, applies to the state and then hands to the handlers. The owner must
 * therefore call ProcessEvents regularly, or neither state nor handlers move on.
 */
#include "net/Client.h"

#include "net/ClientNetwork.h"

#include <algorithm>

namespace net {

Client::Client() = default;
// Defaulted here, after ClientNetwork.h is included, so that the owned Network is a complete type
// when it is destroyed.
Client::~Client() = default;

void Client::AddEventListener(EventKind kind, Handler handler) { handlers.emplace(kind, std::move(handler)); }

void Client::RemoveAllEventListeners()
{
    handlers.clear();
    // Tells a running ProcessEvents that the handlers it copied are no longer registered.
    ++handlersGeneration;
}

void Client::ProcessEvents()
{
    if (!network)
        return;
    for (Event& raised : network->take()) {
        apply(raised);
        auto [first, last] = handlers.equal_range(raised.kind);
        // Handlers are copied first because one of them may add or remove listeners, which would
        // disturb the iteration. One added during the call first sees a later event.
        std::vector<Handler> due;
        for (auto it = first; it != last; ++it)
            due.push_back(it->second);
        const std::uint64_t generation = handlersGeneration;
        for (const Handler& handler : due) {
            // If this handler removes all listeners, the rest of the copies are skipped; later
            // events look the handlers up afresh.
            handler(raised);
            if (generation != handlersGeneration)
                break;
        }
    }
}

void Client::Connect(ClientConfig settings)
{
    // The flag turns true when a successful Connection event is applied, so a second call before
    // that replaces the network and starts over.
    if (connected)
        return;
    // A fresh network for each connection, so nothing of an old one leaks in.
    network.reset();
    // Kept beyond this call because Login reads the zone from it.
    config = std::move(settings);
    network = std::make_unique<Network>(config);
    network->post([network = network.get()] { network->connect(); });
}

void Client::Disconnect()
{
    // Takes effect at once, while the user and the rooms stay until a ConnectionLost event is
    // applied.
    connected = false;
    if (network)
        network->post([network = network.get()] { network->disconnect(); });
}

void Client::KillConnection()
{
    connected = false;
    if (network)
        network->post([network = network.get()] { network->kill(); });
}

void Client::InitCrypto()
{
    if (network)
        network->post([network = network.get()] { network->initCrypto(); });
}

void Client::request(ParamObject message)
{
    // Without a network the message is dropped silently. The lambda is mutable so that it can move
    // its stored message into send.
    if (network)
        network->post([network = network.get(), message = std::move(message)]() mutable { network->send(std::move(message)); });
}

void Client::Login(const std::string& userName, const std::string& password)
{
    ParamObject message = protocol::message(protocol::loginRequest);
    message.PutUtfString("zone", config.zone);
    message.PutUtfString("user", userName);
    message.PutUtfString("password", password);
    request(std::move(message));
}

void Client::JoinRoom(std::int32_t roomId, const std::string& password)
{
    ParamObject message = protocol::message(protocol::joinRoomRequest);
    message.PutInt("id", roomId);
    // An empty password is left out of the message instead of being sent as an empty text.
    if (!password.empty())
        message.PutUtfString("password", password);
    request(std::move(message));
}

void Client::CreateRoom(const RoomSettings& settings, bool join, std::optional<std::int32_t> roomToLeave)
{
    ParamObject message = protocol::message(protocol::createRoomRequest);
    message.PutParamObject("room", protocol::toParamObject(settings));
    message.PutBool("join", join);
    // Unlike LeaveRoom, this has no fallback to the last joined room: without an id, no room to
    // leave is named.
    if (roomToLeave)
        message.PutInt("leaveId", *roomToLeave);
    request(std::move(message));
}

void Client::LeaveRoom(std::optional<std::int32_t> roomId)
{
    // With rooms 4 and then 7 joined, a call without an id names 7; with none joined, the message
    // goes out without an id. The room stays in joinedRooms until the UserExitRoom event for this
    // user arrives.
    ParamObject message = protocol::message(protocol::leaveRoomRequest);
    if (roomId)
        message.PutInt("id", *roomId);
    else if (!joinedRooms.empty())
        message.PutInt("id", joinedRooms.back().id);
    request(std::move(message));
}

void Client::SendExtensionRequest(const std::string& command, const ParamObject& params, std::optional<std::int32_t> roomId)
{
    ParamObject message = protocol::message(protocol::extensionRequest);
    message.PutUtfString("cmd", command);
    // Same fallback as LeaveRoom: the given room, else the last joined one, else no room id in the
    // message.
    if (roomId)
        message.PutInt("roomId", *roomId);
    else if (!joinedRooms.empty())
        message.PutInt("roomId", joinedRooms.back().id);
    message.PutParamObject("params", params);
    request(std::move(message));
}

void Client::SendObjectMessage(const ParamObject& params, std::optional<std::int32_t> roomId)
{
    ParamObject message = protocol::message(protocol::objectMessageRequest);
    if (roomId)
        message.PutInt("roomId", *roomId);
    else if (!joinedRooms.empty())
        message.PutInt("roomId", joinedRooms.back().id);
    message.PutParamObject("params", params);
    request(std::move(message));
}

std::int32_t Client::MyPlayerId(std::int32_t roomId) const
{
    auto found = playerIds.find(roomId);
    // 0 stands for a room without an entry, and also for a join whose event carried no player id.
    return found == playerIds.end() ? 0 : found->second;
}

std::optional<RoomInfo> Client::LastJoinedRoom() const
{
    if (joinedRooms.empty())
        return std::nullopt;
    return joinedRooms.back();
}

// Returns a copy, so a caller's list doesn't follow later events.
std::vector<RoomInfo> Client::JoinedRooms() const { return joinedRooms; }

// The pointer leads into roomList and must not be used after an entry is added or erased.
RoomInfo* Client::listed(std::int32_t roomId)
{
    auto found = std::find_if(roomList.begin(), roomList.end(), [&](const RoomInfo& room) { return room.id == roomId; });
    return found == roomList.end() ? nullptr : &*found;
}

void Client::forgetRoom(std::int32_t roomId)
{
    // Room and player id go together, so MyPlayerId gives 0 once the room is left.
    std::erase_if(joinedRooms, [&](const RoomInfo& room) { return room.id == roomId; });
    playerIds.erase(roomId);
}

// Brings the state up to date before the handlers see the event, and fills
// in the room an event names by id.
void Client::apply(Event& raised)
{
    Event& filled = raised;
    const std::int32_t roomId = raised.params.GetInt("roomId").value_or(0);
    auto joinedRoom = [&]() -> RoomInfo* {
        auto found = std::find_if(joinedRooms.begin(), joinedRooms.end(), [&](const RoomInfo& room) { return room.id == roomId; });
        return found == joinedRooms.end() ? nullptr : &*found;
    };
    switch (raised.kind) {
    case EventKind::Connection:
        // A failed attempt also arrives as a Connection event, and a missing flag counts as
        // failure.
        connected = raised.params.GetBool("success").value_or(false);
        break;
    case EventKind::ConnectionLost:
        connected = false;
        self.reset();
        roomList.clear();
        joinedRooms.clear();
        playerIds.clear();
        break;
    case EventKind::Login:
    case EventKind::ConnectionResume:
        // An event without a user keeps the known one, which the search for the own player ids
        // below relies on.
        if (raised.user)
            self = raised.user;
        joinedRooms = raised.joined;
        // Rebuilt from the user lists of the joined rooms, so ids from rooms no longer joined
        // don't linger.
        playerIds.clear();
        for (const RoomInfo& room : joinedRooms)
            for (const UserInfo& user : room.users)
                if (self && user.id == self->id)
                    playerIds[room.id] = user.playerId;
        break;
    case EventKind::RoomListUpdate:
        roomList = raised.rooms;
        break;
    case EventKind::RoomJoin:
        // Removing an older entry first prevents duplicates and moves the room to the back: with 4
        // and 7 joined, joining 4 again gives 7, 4, and 4 becomes the default target. It must come
        // before the player id is stored, since it erases that too.
        forgetRoom(raised.room->id);
        joinedRooms.push_back(*raised.room);
        playerIds[raised.room->id] = raised.params.GetInt("playerId").value_or(0);
        if (RoomInfo* room = listed(raised.room->id))
            room->userCount = raised.room->userCount;
        break;
    case EventKind::RoomAdd:
        if (!listed(raised.room->id))
            roomList.push_back(*raised.room);
        break;
    case EventKind::RoomRemove:
        if (RoomInfo* room = listed(roomId)) {
            // Copied before the erase, because the pointer leads into the list being changed;
            // handlers still learn which room went.
            filled.room = *room;
            std::erase_if(roomList, [&](const RoomInfo& listedRoom) { return listedRoom.id == roomId; });
        }
        break;
    case EventKind::UserCountChange:
        if (RoomInfo* room = listed(roomId)) {
            // The listed and the joined room are separate copies, so the user count is written to
            // both. A missing count becomes 0.
            room->userCount = raised.params.GetInt("userCount").value_or(0);
            room->spectatorCount = raised.params.GetInt("spectatorCount").value_or(0);
            filled.room = *room;
        }
        if (RoomInfo* room = joinedRoom())
            room->userCount = raised.params.GetInt("userCount").value_or(0);
        break;
    case EventKind::UserEnterRoom:
        if (RoomInfo* room = joinedRoom()) {
            room->users.push_back(*raised.user);
            // Copied after the user is added, so handlers see the room with the newcomer in it.
            filled.room = *room;
        }
        break;
    case EventKind::UserExitRoom:
        if (RoomInfo* room = joinedRoom()) {
            std::erase_if(room->users, [&](const UserInfo& user) { return user.id == raised.user->id; });
            // Copied before forgetRoom, which would leave the pointer dangling; handlers of the
            // own exit thus still receive the room, already without the user.
            filled.room = *room;
            if (self && raised.user->id == self->id)
                forgetRoom(roomId);
        }
        break;
    case EventKind::ObjectMessage:
    case EventKind::ExtensionResponse:
        if (RoomInfo* room = joinedRoom())
            filled.room = *room;
        break;
    default:
        break;
    }
}

} // namespace net
