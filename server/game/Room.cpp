/*
 * Keeps a room's users and settings, and turns what its extension asks for into calls on the
 * server. Removals and closing are scheduled there rather than done on the spot, so the room is
 * not taken apart beneath the extension's running call. The encoded listing is cached and cleared
 * when a user count or flag it carries changes. Timers run on the io context, and their handlers
 * must cope with a room that is already destroyed.
 */
#include "server/game/Room.h"

#include "server/game/GameServer.h"
#include "server/game/RoomListing.h"

#include <algorithm>

namespace gameserver {

Room::Room(GameServer& owner, asio::io_context& context, std::int32_t id, net::protocol::RoomSettings settings)
    : server(owner), io(context), roomId(id), roomSettings(std::move(settings)), listingKey(std::to_string(id))
{
}

Room::~Room()
{
    for (auto& [id, timer] : timers)
        timer->cancel();
    // The extension goes first, while the room it may still touch exists.
    roomExtension.reset();
}

bool Room::contains(std::int32_t userId) const
{
    return std::any_of(users.begin(), users.end(), [&](const UserInfo& user) { return user.id == userId; });
}

bool Room::isSeatFree(std::int32_t seat) const
{
    return seat >= 1 && seat <= roomSettings.maxUsers && !seatTaken(users, seat);
}

// Checks neither the room's limit nor whether a given seat is free; that is for the caller, with
// isFull and isSeatFree. With seats 1 and 3 taken, seat 0 searches 1 to 3 and gives 2.
std::int32_t Room::add(std::int32_t userId, const std::string& name, std::int32_t seat)
{
    // One more seat than users: one of them is free.
    if (seat == 0)
        seat = *lowestFreeSeat(users, static_cast<std::int32_t>(users.size()) + 1);
    users.push_back({userId, name, seat});
    listingBody.clear();
    return seat;
}

void Room::remove(std::int32_t userId)
{
    // Removing a user who is not here leaves the count, and so the cached listing, as it was.
    if (std::erase_if(users, [&](const UserInfo& user) { return user.id == userId; }) != 0)
        listingBody.clear();
}

RoomInfo Room::listing() const { return roomListing(roomId, roomSettings, users.size()); }

net::EncodedMember Room::encodedListing() const
{
    if (listingBody.empty())
        listingBody = net::encodeBody(net::protocol::toParamObject(listing()));
    return {listingKey, listingBody};
}

RoomInfo Room::room() const
{
    RoomInfo info = listing();
    info.users = users;
    return info;
}

bool Room::isConnected(std::int32_t userId) const
{
    return contains(userId) && server.isUserConnected(userId);
}

void Room::send(std::string_view command, const ParamObject& params, const std::vector<std::int32_t>& userIds)
{
    for (std::int32_t userId : userIds)
        if (contains(userId))
            server.sendExtensionResponse(userId, roomId, command, params);
}

void Room::sendToRoom(std::string_view command, const ParamObject& params)
{
    for (const UserInfo& user : users)
        server.sendExtensionResponse(user.id, roomId, command, params);
}

void Room::kick(std::int32_t userId)
{
    if (contains(userId))
        server.scheduleRemoval(userId, net::protocol::reasonKick);
}

RoomContext::TimerId Room::startTimer(std::chrono::milliseconds delay, std::function<void()> callback)
{
    TimerId timerId = nextTimer++;
    auto timer = std::make_unique<asio::steady_timer>(io, delay);
    // `this` may dangle by the time the handler runs, so the weak flag is tested before any member
    // is touched.
    timer->async_wait([this, timerId, living = std::weak_ptr<bool>(alive), callback = std::move(callback)](const std::error_code& error) {
        auto flag = living.lock();
        if (error || !flag || !*flag)
            return;
        // A timer cancelled once it was due still arrives here without an
        // error: only one still listed runs.
        auto listed = timers.find(timerId);
        if (listed == timers.end())
            return;
        // Unlisted before the callback runs, so cancelling its own id from there does nothing.
        timers.erase(listed);
        server.containExtensionCall(*this, callback);
    });
    timers.emplace(timerId, std::move(timer));
    return timerId;
}

void Room::cancelTimer(TimerId timer)
{
    auto found = timers.find(timer);
    if (found == timers.end())
        return;
    // The handler still runs after this, with an error or, if already due, without one; the erase
    // stops the second case.
    found->second->cancel();
    timers.erase(found);
}

} // namespace gameserver

namespace gameserver {

void Room::setLocked(bool lock)
{
    if (lock == locked)
        return;
    // The cached listing stays, as it carries no lock flag. The new state is set before the server
    // is told, so that it can read it.
    locked = lock;
    server.roomListingChanged(*this);
}

void Room::setHidden(bool hidden)
{
    if (hidden == roomSettings.isHidden)
        return;
    roomSettings.isHidden = hidden;
    // The hidden flag is part of the encoded listing, so the old one must go before the server
    // hears of the change.
    listingBody.clear();
    server.roomListingChanged(*this);
}

void Room::setKeptWhenEmpty(bool keep)
{
    kept = keep;
    // The last user may have left while the room was kept, so emptiness is looked at again now.
    if (!kept)
        server.scheduleRemovalIfEmpty(roomId);
}

void Room::close()
{
    // Marked at once, since the room lives on until the scheduled close.
    markEnding();
    server.scheduleRoomClose(roomId);
}

} // namespace gameserver
