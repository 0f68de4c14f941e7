/*
 * Stands in for a live room with plain containers: users and their seats, the dropped set, a timer
 * map and the list of sent messages. Calls from the test update the users or the dropped set
 * before they reach the extension, so the extension finds the new state when it asks the room.
 * What the extension does in return is only recorded. attach must come before join, since the
 * extension pointer is null until then.
 */
#include "server/game/ManualRoom.h"

#include "server/game/RoomListing.h"

#include <algorithm>

namespace gameserver {

ManualRoom::ManualRoom(net::protocol::RoomSettings roomSettings, std::int32_t id) : settings(std::move(roomSettings)), roomId(id) {}

UserInfo* ManualRoom::find(std::int32_t userId)
{
    auto found = std::find_if(users.begin(), users.end(), [&](const UserInfo& user) { return user.id == userId; });
    return found == users.end() ? nullptr : &*found;
}

std::optional<std::int32_t> ManualRoom::join(std::int32_t userId, const std::string& name, std::string* refusal)
{
    auto refuse = [&](std::string text) -> std::optional<std::int32_t> {
        if (refusal != nullptr)
            *refusal = std::move(text);
        return std::nullopt;
    };
    // A user already in the room gets its present seat back, without the extension being asked or
    // told again.
    if (UserInfo* present = find(userId))
        return present->playerId;
    const Admission admission = extension->admit(UserInfo{userId, name, 0});
    if (admission.kind == Admission::Kind::Refuse)
        return refuse(admission.refusal);
    // OnSeat passes over the lock check but still meets the seat test below.
    std::int32_t seat = admission.seat;
    if (admission.kind == Admission::Kind::AsUsual) {
        if (locked)
            return refuse("The room is locked");
        // With maxUsers 4 and seats 1 to 4 taken there is no free seat, so this gives 0, which the
        // range test refuses as full.
        seat = lowestFreeSeat(users, settings.maxUsers).value_or(0);
    }
    if (seat < 1 || seat > settings.maxUsers || seatTaken(users, seat))
        return refuse("The room is full");
    users.push_back({userId, name, seat});
    extension->userJoined(users.back());
    return seat;
}

void ManualRoom::leave(std::int32_t userId)
{
    UserInfo* user = find(userId);
    if (user == nullptr)
        return;
    // Copied, because the erase below invalidates the pointer and the extension still needs the
    // seat.
    const UserInfo left = *user;
    std::erase_if(users, [&](const UserInfo& member) { return member.id == userId; });
    // Otherwise the user would still count as dropped after joining again.
    dropped.erase(userId);
    extension->userLeft(left);
}

void ManualRoom::drop(std::int32_t userId)
{
    if (UserInfo* user = find(userId)) {
        dropped.insert(userId);
        extension->userDropped(*user);
    }
}

void ManualRoom::returnUser(std::int32_t userId)
{
    if (UserInfo* user = find(userId)) {
        dropped.erase(userId);
        extension->userReturned(*user);
    }
}

void ManualRoom::request(std::int32_t userId, const std::string& command, const ParamObject& params)
{
    if (UserInfo* user = find(userId))
        extension->handleRequest(command, *user, params);
}

void ManualRoom::advance(std::chrono::milliseconds step)
{
    const Clock::time_point until = clock + step;
    // The earliest timer is looked up afresh each round, since a callback may start or cancel
    // timers. In advance(30ms) from 0, a timer run at 10 that starts another of 10ms sees that one
    // run too, at 20.
    while (true) {
        auto next = std::min_element(timers.begin(), timers.end(), [](const auto& a, const auto& b) { return a.second.due < b.second.due; });
        if (next == timers.end() || next->second.due > until)
            break;
        runNextTimer();
    }
    clock = until;
}

bool ManualRoom::runNextTimer()
{
    // The earliest due time; among equals the lowest id, which started first.
    auto next = std::min_element(timers.begin(), timers.end(), [](const auto& a, const auto& b) { return a.second.due < b.second.due; });
    if (next == timers.end())
        return false;
    // A timer due before the present time, as with a negative delay, does not turn the clock back.
    clock = std::max(clock, next->second.due);
    // Taken out of the map before it runs, so the callback may start timers or cancel its own id.
    std::function<void()> callback = std::move(next->second.callback);
    timers.erase(next);
    callback();
    return true;
}

std::vector<const ManualRoom::Sent*> ManualRoom::sentTo(std::int32_t userId, std::string_view command) const
{
    // The pointers lead into `sent` and hold only until it next grows.
    std::vector<const Sent*> found;
    for (const Sent& entry : sent)
        if (entry.userId == userId && (command.empty() || entry.command == command))
            found.push_back(&entry);
    return found;
}

RoomInfo ManualRoom::room() const
{
    RoomInfo info = roomListing(roomId, settings, users.size());
    info.users = users;
    return info;
}

bool ManualRoom::isConnected(std::int32_t userId) const
{
    return std::any_of(users.begin(), users.end(), [&](const UserInfo& user) { return user.id == userId; }) && !dropped.contains(userId);
}

void ManualRoom::send(std::string_view command, const ParamObject& params, const std::vector<std::int32_t>& userIds)
{
    for (std::int32_t userId : userIds)
        if (isConnected(userId))
            sent.push_back({std::string(command), params, userId});
}

void ManualRoom::sendToRoom(std::string_view command, const ParamObject& params)
{
    for (const UserInfo& user : users)
        if (!dropped.contains(user.id))
            sent.push_back({std::string(command), params, user.id});
}

RoomContext::TimerId ManualRoom::startTimer(std::chrono::milliseconds delay, std::function<void()> callback)
{
    const TimerId id = nextTimer++;
    timers.emplace(id, Timer{clock + delay, std::move(callback)});
    return id;
}

} // namespace gameserver
