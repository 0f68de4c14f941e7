// A private room: the waiting room where friends who joined by the room's
// code enter, mark themselves ready and are started by the room's owner;
// then the wait for their tables, and the news of a player who left.
#include "server/callbreak/CallbreakExtension.h"

#include <algorithm>

namespace callbreakroom {

// Builds one seat's "privateRoomJoined" news from `seats`, so the same object serves both to
// announce a newcomer and to describe those already seated. `seat` must be a valid index, 0 to 3.
ParamObject CallbreakExtension::joinedObject(int seat) const
{
    const Seat& each = seats[static_cast<std::size_t>(seat)];
    ParamObject joined;
    joined.PutBool("gameAlreadyStarted", false);
    joined.PutUtfString("enteredPlayerUsername", each.name);
    joined.PutInt("enterPlayerAvatarId", each.avatarId);
    joined.PutInt("playerId", seat);
    joined.PutUtfString("roomOwner", ownerLogin);
    joined.PutBool("alreadyReadyPlayerExists", each.ready);
    // The ready mark is told three ways that must agree: for seat 2, ready gives true, 2 and the
    // name; not ready gives false, -1 and an empty name.
    joined.PutInt("alreadyReadyPlayerId", each.ready ? seat : -1);
    joined.PutInt("alreadyEnteredId", seat);
    joined.PutUtfString("alreadyReadyPlayerName", each.ready ? each.name : "");
    return joined;
}

// Takes the newcomer's name and avatar into its seat, then sends the news in two directions. The
// seat must be filled in first, since `joinedObject` reads it back.
void CallbreakExtension::privateEntered(const std::optional<int>& seat, const UserInfo& sender, const ParamObject& params)
{
    // An empty `seat` has to be caught here, because the code below dereferences it. Only the
    // sender hears this answer, and no seat changes.
    if (stage != Stage::Gathering || !seat) {
        ParamObject late;
        late.PutBool("gameAlreadyStarted", true);
        late.PutUtfString("roomOwner", ownerLogin);
        room.send("privateRoomJoined", late, {sender.id});
        return;
    }
    Seat& entered = seats[static_cast<std::size_t>(*seat)];
    entered.name = params.GetUtfString("enteredPlayerUserName").value_or("");
    if (entered.name.empty())
        entered.name = entered.loginName;
    entered.url = params.GetUtfString("enteredPlayerAvatarUrl").value_or("");
    entered.avatarId = params.GetInt("enteredPlayerAvatarId").value_or(0);
    // Everyone sees the newcomer's seat; the newcomer sees every seat taken
    // before it, with its ready mark.
    room.sendToRoom("privateRoomJoined", joinedObject(*seat));
    // The newcomer's own seat is skipped, as the room message above already carried it; computer
    // seats and those with user id 0 are skipped too.
    for (int other = 0; other < Callbreak::seatsPerMatch; ++other)
        if (other != *seat && seats[static_cast<std::size_t>(other)].kind == Seat::Kind::Person &&
            seats[static_cast<std::size_t>(other)].userId != 0)
            room.send("privateRoomJoined", joinedObject(other), {sender.id});
}

void CallbreakExtension::privateReady(int seat, const ParamObject& params)
{
    if (stage != Stage::Gathering)
        return;
    Seat& ready = seats[static_cast<std::size_t>(seat)];
    ready.ready = true;
    // An empty name keeps the one already held, whereas an empty url, if sent, replaces the old
    // one.
    if (auto name = params.GetUtfString("name"); name && !name->empty())
        ready.name = *name;
    if (auto url = params.GetUtfString("url"))
        ready.url = *url;
    if (auto avatar = params.GetInt("avatarId"))
        ready.avatarId = *avatar;
    ParamObject announced;
    announced.PutUtfString("readyUserName", ready.name);
    announced.PutInt("readyPlayerId", seat);
    room.sendToRoom("privatePlayerReady", announced);
}

void CallbreakExtension::privateStart(int seat, const UserInfo& sender)
{
    // A start from anyone but the owner is dropped without an answer. Once the stage has moved on,
    // a repeated start also ends here, so it cannot start a second timer.
    if (stage != Stage::Gathering || seats[static_cast<std::size_t>(seat)].loginName != ownerLogin)
        return;
    // Only persons have to be ready; empty seats do not hold the start back. One ready owner and
    // three empty seats give true, and computers fill the three below.
    const bool allReady = std::all_of(seats.begin(), seats.end(), [](const Seat& each) { return each.kind != Seat::Kind::Person || each.ready; });
    ParamObject answer;
    answer.PutBool("allPlayersAreReady", allReady);
    if (!allReady) {
        room.send("privateRoomReady", answer, {sender.id});
        return;
    }
    room.sendToRoom("privateRoomReady", answer);
    // Leaving Gathering closes the door: from here on `privateReady` ignores ready marks and
    // `privateEntered` answers newcomers as late.
    stage = Stage::TableWait;
    for (Seat& each : seats)
        if (each.kind == Seat::Kind::Empty)
            seatComputer(each);
    // The match starts here if the tables do not all report in time; otherwise
    // `startWhenTablesReady` cancels this timer. The id is dropped first, so that nothing later
    // cancels a timer that has already fired.
    waitTimer = room.startTimer(settings.tableWait, [this] {
        waitTimer.reset();
        startMatch();
    });
}

void CallbreakExtension::privateTableReady(int seat)
{
    Seat& ready = seats[static_cast<std::size_t>(seat)];
    ready.tableReady = true;
    // The table learns its own player id from the "match" that names it.
    constexpr std::array<int, Callbreak::seatsPerMatch> seatOrder{0, 1, 2, 3};
    // All four seats are named in seat order, not in order of arrival, so the count sent is 4 each
    // time.
    announceMatchProgress(seatOrder, seat);
    startWhenTablesReady();
}

// Starts the match as soon as no connected person's table is outstanding. Computers and persons
// with user id 0 are not waited for.
void CallbreakExtension::startWhenTablesReady()
{
    const bool allReady = std::all_of(seats.begin(), seats.end(), [](const Seat& each) {
        return each.kind != Seat::Kind::Person || each.userId == 0 || each.tableReady;
    });
    if (!allReady)
        return;
    // Left running, the timer would call `startMatch` a second time.
    if (waitTimer) {
        room.cancelTimer(*waitTimer);
        waitTimer.reset();
    }
    startMatch();
}

// The leaver's details come from `left`, not from `seats[seat]`, so the notice does not depend on
// what that seat holds by now.
void CallbreakExtension::privateLeft(int seat, const Seat& left)
{
    const bool ownerLeft = left.loginName == ownerLogin;
    if (ownerLeft && stage == Stage::Gathering) {
        // The next seated person, in seat order after the owner's, owns the room.
        ownerLogin.clear();
        // Steps run from 1 to 3 and wrap round, so the leaver's own seat is never considered: an
        // owner leaving seat 2 has seats 3, 0 and 1 tried in turn. If none qualifies, the owner
        // stays empty.
        for (int step = 1; step < Callbreak::seatsPerMatch && ownerLogin.empty(); ++step) {
            const Seat& next = seats[static_cast<std::size_t>((seat + step) % Callbreak::seatsPerMatch)];
            if (next.kind == Seat::Kind::Person && next.userId != 0)
                ownerLogin = next.loginName;
        }
    }
    ParamObject notice;
    notice.PutUtfString("leftPlayerName", left.name);
    notice.PutUtfString("leftPlayerLoginName", left.loginName);
    notice.PutInt("leftPlayerIndex", seat);
    notice.PutBool("roomOwnerLeft", ownerLeft);
    notice.PutUtfString("changedOwner", ownerLogin);
    notice.PutBool("gameStarted", stage != Stage::Gathering);
    room.sendToRoom("privatePlayerLeft", notice);
}

// Returns a seat number counted from 1, while `seats` is indexed from 0: a free computer seat at
// index 2 comes back as 3. Empty when there is none.
std::optional<std::int32_t> CallbreakExtension::lateJoinerSeat() const
{
    // A computer player's seat number: never one a held seat comes back to.
    const auto users = room.room().users;
    for (int seat = 0; seat < Callbreak::seatsPerMatch; ++seat)
        if (seats[static_cast<std::size_t>(seat)].kind == Seat::Kind::Computer && !gameserver::seatTaken(users, seat + 1))
            return seat + 1;
    return std::nullopt;
}

} // namespace callbreakroom
