// The extension's entry points: which requests go where, who may join, and
// what a join or a leave means for the seats.
#include "server/callbreak/CallbreakExtension.h"

#include <algorithm>
#include <charconv>

namespace callbreakroom {

CallbreakExtension::CallbreakExtension(RoomContext& context, const CallbreakSettings& roomSettings, MatchLogFiles* files, DeckSource deckSource)
    : room(context), settings(roomSettings), logFiles(files), decks(std::move(deckSource)),
      isPrivate(tableType(context.room().name).value_or(0) >= firstPrivateType)
{
}

void registerCallbreak(gameserver::GameServer& server, const CallbreakSettings& settings, MatchLogFiles* logFiles)
{
    server.registerExtension(std::string(CallbreakExtension::id), std::string(CallbreakExtension::className),
                             [&settings, logFiles](RoomContext& room) { return std::make_unique<CallbreakExtension>(room, settings, logFiles); });
}

CallbreakExtension::~CallbreakExtension()
{
    for (auto timer : {waitTimer, actionTimer})
        if (timer)
            room.cancelTimer(*timer);
}

std::optional<int> CallbreakExtension::tableType(const std::string& roomName)
{
    const std::size_t first = roomName.find('_');
    if (first == std::string::npos)
        return std::nullopt;
    const std::size_t end = roomName.find('_', first + 1);
    const char* begin = roomName.data() + first + 1;
    const char* stop = roomName.data() + (end == std::string::npos ? roomName.size() : end);
    int type = 0;
    auto [last, error] = std::from_chars(begin, stop, type);
    if (error != std::errc() || last != stop || begin == stop)
        return std::nullopt;
    return type;
}

std::optional<int> CallbreakExtension::seatOfUser(std::int32_t userId) const
{
    for (int seat = 0; seat < Callbreak::seatsPerMatch; ++seat)
        if (seats[static_cast<std::size_t>(seat)].kind == Seat::Kind::Person && seats[static_cast<std::size_t>(seat)].userId == userId)
            return seat;
    return std::nullopt;
}

std::optional<std::int32_t> CallbreakExtension::freeRoomSeat() const
{
    const auto users = room.room().users;
    for (std::int32_t number = 1; number <= Callbreak::seatsPerMatch; ++number)
        if (std::none_of(users.begin(), users.end(), [&](const UserInfo& user) { return user.playerId == number; }))
            return number;
    return std::nullopt;
}

void CallbreakExtension::handleRequest(const std::string& command, const UserInfo& sender, const ParamObject& params)
{
    const std::optional<int> seat = seatOfUser(sender.id);
    if (!seat)
        return; // not a player of this match
    if (command == "ready") {
        if (stage == Stage::Gathering)
            quickReady(*seat, params);
    } else if (command == "bet") {
        bet(*seat, sender, params);
    } else if (command == "move") {
        move(*seat, sender, params);
    } else if (command == "rejoin") {
        rejoin(*seat, sender);
    }
}

Admission CallbreakExtension::admit(const UserInfo& user)
{
    if (stage == Stage::Gathering) {
        // Seat numbers are player ids: a room never seats more than four.
        if (auto number = freeRoomSeat())
            return Admission::onSeat(*number);
        return Admission::refuse("The room is full");
    }
    // A started match seats nobody but its own persons, on their seats.
    for (int seat = 0; seat < Callbreak::seatsPerMatch; ++seat) {
        const Seat& held = seats[static_cast<std::size_t>(seat)];
        if (held.kind == Seat::Kind::Person && held.userId == 0 && held.loginName == user.name)
            return Admission::onSeat(seat + 1);
    }
    return Admission::refuse("The match has already started");
}

void CallbreakExtension::userJoined(const UserInfo& user)
{
    if (user.playerId < 1 || user.playerId > Callbreak::seatsPerMatch)
        return;
    Seat& seat = seats[static_cast<std::size_t>(user.playerId - 1)];
    if (stage == Stage::Gathering) {
        seat = Seat{};
        seat.kind = Seat::Kind::Person;
        seat.userId = user.id;
        seat.loginName = user.name;
        seat.name = user.name;
        return;
    }
    if (seat.kind == Seat::Kind::Person && seat.loginName == user.name)
        seat.userId = user.id; // back on its held seat; its "rejoin" brings the state
}

void CallbreakExtension::userLeft(const UserInfo& user)
{
    const std::optional<int> seat = seatOfUser(user.id);
    if (!seat)
        return;
    Seat& left = seats[static_cast<std::size_t>(*seat)];
    if (stage != Stage::Gathering) {
        left.userId = 0; // the seat is held: its computer player acts at the deadlines
        return;
    }
    const bool wasFound = left.ready;
    left = Seat{};
    if (!wasFound)
        return;
    std::erase(foundOrder, *seat);
    announceMatchProgress(-1);
    if (foundOrder.empty() && waitTimer) {
        room.cancelTimer(*waitTimer);
        waitTimer.reset();
    }
}

} // namespace callbreakroom
