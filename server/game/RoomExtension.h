// What a room extension implements, and what the server lets it do. An
// extension is created with its room and destroyed with it; every call runs
// on the server loop, so an extension needs no locks. An exception that
// escapes an extension's call or timer ends its room (every user is taken
// out of it, as by leaving) and never the loop that serves the other rooms.
#pragma once

#include "net/wire/ParamObject.h"
#include "net/wire/Protocol.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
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
    using Clock = std::chrono::steady_clock;

    virtual ~RoomContext() = default;
    // The room with its current users (connected or dropped), in join order.
    virtual RoomInfo room() const = 0;
    // Whether the user's connection is up. A user whose connection broke
    // stays in the room, dropped, for the resume window; false also for a
    // user not in the room.
    virtual bool isConnected(std::int32_t userId) const = 0;
    // The clock the room's timers run on.
    virtual Clock::time_point now() const = 0;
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
    // A locked room seats no new user but one its extension admits on a seat
    // (RoomExtension::admit); others are refused "The room is locked". It is
    // not in the zone's room list meanwhile: its followers hear it removed,
    // and added again when it is unlocked.
    virtual void setLocked(bool locked) = 0;
    virtual bool isLocked() const = 0;
    // The room's hidden flag, as the room list shows it.
    virtual void setHidden(bool hidden) = 0;
    // A kept room stays when its last user leaves (a match that goes on for
    // players who may come back), until it is no longer kept and empty, or
    // is closed. Rooms are not kept unless told.
    virtual void setKeptWhenEmpty(bool kept) = 0;
    // Ends the room: every user is taken out of it (each told as by
    // leaving, the extension told nothing more), then the room and its
    // extension go. Takes effect after the current call returns.
    virtual void close() = 0;
};

// Whether one of `users` holds seat (player id) `seat`.
inline bool seatTaken(const std::vector<UserInfo>& users, std::int32_t seat)
{
    return std::any_of(users.begin(), users.end(), [&](const UserInfo& user) { return user.playerId == seat; });
}

// The lowest seat from 1 to `seats` that none of `users` holds.
inline std::optional<std::int32_t> lowestFreeSeat(const std::vector<UserInfo>& users, std::int32_t seats)
{
    for (std::int32_t seat = 1; seat <= seats; ++seat)
        if (!seatTaken(users, seat))
            return seat;
    return std::nullopt;
}

// How an extension answers a user who asks to join its room.
struct Admission {
    enum class Kind {
        AsUsual, // the server's own checks decide: locked, full, password
        Refuse,  // turned away with `refusal` as the join error's text
        OnSeat,  // seated on `seat`, locked or not; refused if the room is full or the seat taken
    };
    Kind kind = Kind::AsUsual;
    std::string refusal;
    std::int32_t seat = 0;

    static Admission asUsual() { return {}; }
    static Admission refuse(std::string text) { return {Kind::Refuse, std::move(text), 0}; }
    static Admission onSeat(std::int32_t seatNumber) { return {Kind::OnSeat, {}, seatNumber}; }
};

class RoomExtension {
public:
    virtual ~RoomExtension() = default;
    // An extension request from `sender`, a user of this room.
    virtual void handleRequest(const std::string& command, const UserInfo& sender, const ParamObject& params) = 0;
    // Asked when a user who is not in the room asks to join it (`user`
    // carries no seat yet); not asked for the creator joining on creation.
    virtual Admission admit(const UserInfo&) { return Admission::asUsual(); }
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
