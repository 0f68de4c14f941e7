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
    // A private room is joined by its code only: kept out of the room list
    // (joins still reach admit) and hidden from any quick-match search.
    if (isPrivate) {
        room.setLocked(true);
        room.setHidden(true);
    }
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
    return gameserver::lowestFreeSeat(room.room().users, Callbreak::seatsPerMatch);
}

void CallbreakExtension::handleRequest(const std::string& command, const UserInfo& sender, const ParamObject& params)
{
    const std::optional<int> seat = seatOfUser(sender.id);
    if (isPrivate && command == "privateRoomJoinHandler")
        return privateEntered(seat, sender, params); // answered to a late joiner too
    if (!seat)
        return; // not a player of this match
    if (command == "ready") {
        if (stage == Stage::Gathering && !isPrivate)
            quickReady(*seat, params);
        else if (stage == Stage::TableWait)
            privateTableReady(*seat);
    } else if (command == "bet") {
        bet(*seat, sender, params);
    } else if (command == "move") {
        move(*seat, sender, params);
    } else if (command == "rejoin") {
        rejoin(*seat, sender);
    } else if (isPrivate && command == "privatePlayerReady") {
        privateReady(*seat, params);
    } else if (isPrivate && command == "privateRoomReady") {
        privateStart(*seat, sender);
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
    // A friend who comes late to a private room is let in only to hear
    // that the match has started ("privateRoomJoined"); it plays no seat.
    if (isPrivate && stage != Stage::Over)
        if (auto number = lateJoinerSeat())
            return Admission::onSeat(*number);
    return Admission::refuse("The match has already started");
}

void CallbreakExtension::seatPerson(Seat& seat, const UserInfo& user)
{
    seat = Seat{};
    seat.kind = Seat::Kind::Person;
    seat.userId = user.id;
    seat.loginName = user.name;
    seat.name = user.name;
}

void CallbreakExtension::userJoined(const UserInfo& user)
{
    if (user.playerId < 1 || user.playerId > Callbreak::seatsPerMatch)
        return;
    Seat& seat = seats[static_cast<std::size_t>(user.playerId - 1)];
    if (stage == Stage::Gathering) {
        seatPerson(seat, user);
        if (isPrivate && ownerLogin.empty())
            ownerLogin = user.name; // the creator, joined on creation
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
    if (stage == Stage::Over) {
        // The match is played out: the room goes once its persons have left.
        left.userId = 0;
        if (std::none_of(seats.begin(), seats.end(), [](const Seat& each) { return each.kind == Seat::Kind::Person && each.userId != 0; }))
            room.close();
        return;
    }
    if (stage != Stage::Gathering) {
        left.userId = 0; // the seat is held: its computer player acts at the deadlines
        if (isPrivate)
            privateLeft(*seat, left);
        if (stage == Stage::TableWait)
            startWhenTablesReady(); // the one table still awaited may have been this one
        return;
    }
    const Seat gone = std::move(left);
    left = Seat{};
    if (isPrivate)
        return privateLeft(*seat, gone);
    if (!gone.ready)
        return;
    std::erase(foundOrder, *seat);
    announceMatchProgress(foundOrder, -1);
    if (foundOrder.empty() && waitTimer) {
        room.cancelTimer(*waitTimer);
        waitTimer.reset();
    }
}

} // namespace callbreakroom
