// What a room extension implements, and what the server lets it do. An
// extension is created with its room and destroyed with it; every call runs
// on the server loop, so an extension needs no locks.
#pragma once

#include "net/wire/ParamObject.h"
#include "net/wire/Protocol.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gameserver {

using net::ParamObject;
using net::protocol::RoomInfo;
using net::protocol::UserInfo;

// The room as its extension sees it.
class RoomContext {
public:
    using TimerId = std::uint64_t;

    virtual ~RoomContext() = default;
    // The room with its current users (connected or dropped), in join order.
    virtual RoomInfo room() const = 0;
    // Sends an extension response to the given users of this room; ids not in
    // the room are skipped. Dropped users miss what is sent meanwhile.
    virtual void send(std::string_view command, const ParamObject& params, const std::vector<std::int32_t>& userIds) = 0;
    virtual void sendToRoom(std::string_view command, const ParamObject& params) = 0;
    // Throws the user out of the server with the reason "kick". Takes effect
    // after the current call returns.
    virtual void kick(std::int32_t userId) = 0;
    // Runs `callback` once after `delay` on the server loop, unless cancelled
    // or the room is gone by then.
    virtual TimerId startTimer(std::chrono::milliseconds delay, std::function<void()> callback) = 0;
    virtual void cancelTimer(TimerId timer) = 0;
};

class RoomExtension {
public:
    virtual ~RoomExtension() = default;
    // An extension request from `sender`, a user of this room.
    virtual void handleRequest(const std::string& command, const UserInfo& sender, const ParamObject& params) = 0;
    virtual void userJoined(const UserInfo&) {}
    // The user left the room, logged out, was removed, or stayed away past
    // the resume window.
    virtual void userLeft(const UserInfo&) {}
    // The user's connection broke without a farewell; it stays in the room
    // and may come back within the resume window.
    virtual void userDropped(const UserInfo&) {}
    virtual void userReturned(const UserInfo&) {}
};

using ExtensionFactory = std::function<std::unique_ptr<RoomExtension>(RoomContext& room)>;

} // namespace gameserver
