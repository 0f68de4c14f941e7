// Seating a quick match: players who said "ready", the "match" progress
// messages, and computer players for the seats still empty when the room
// fills or the wait runs out.
#include "server/callbreak/CallbreakExtension.h"

#include "base/Random.h"
#include "server/callbreak/ComputerPlayer.h"

namespace callbreakroom {

// Records a player's first "ready", announces it, and starts the match at once if that completes
// the room. Otherwise the fill timer decides.
void CallbreakExtension::quickReady(int seat, const ParamObject& params)
{
    Seat& found = seats[static_cast<std::size_t>(seat)];
    // A repeated "ready" must not put the seat into `foundOrder` twice, which would raise the
    // announced count.
    if (found.ready)
        return;
    found.ready = true;
    found.name = params.GetUtfString("name").value_or(found.loginName);
    if (found.name.empty())
        found.name = found.loginName;
    found.url = params.GetUtfString("url").value_or("");
    found.avatarId = params.GetInt("avatarId").value_or(0);
    foundOrder.push_back(seat);
    announceMatchProgress(foundOrder, seat);
    // Stricter than the private room's test: an empty seat counts as not ready, so only four ready
    // persons start early.
    const bool allReady = std::all_of(seats.begin(), seats.end(), [](const Seat& each) { return each.kind == Seat::Kind::Person && each.ready; });
    if (allReady) {
        fillAndStart();
        return;
    }
    // Only the first ready player starts the wait; later ones do not prolong it.
    if (!waitTimer)
        waitTimer = room.startTimer(settings.fillWait, [this] {
            waitTimer.reset();
            fillAndStart();
        });
}

// `order` decides the numbering: {2, 0} sends count 2, with seat 2 as p0 and seat 0 as p1. A
// negative `seat` is allowed and sends an empty main player name.
void CallbreakExtension::announceMatchProgress(std::span<const int> order, int seat)
{
    ParamObject progress;
    progress.PutInt("count", static_cast<std::int32_t>(order.size()));
    for (std::size_t i = 0; i < order.size(); ++i) {
        const Seat& found = seats[static_cast<std::size_t>(order[i])];
        progress.PutUtfString("p" + std::to_string(i) + "name", found.name);
        progress.PutInt("p" + std::to_string(i) + "id", found.avatarId);
    }
    progress.PutUtfString("mainPlayerName", seat >= 0 ? seats[static_cast<std::size_t>(seat)].name : "");
    progress.PutInt("playerIndex", seat);
    room.sendToRoom("match", progress);
}

void CallbreakExtension::fillAndStart()
{
    // Still pending when the room filled early; when the timer itself led here, its id is already
    // reset.
    if (waitTimer) {
        room.cancelTimer(*waitTimer);
        waitTimer.reset();
    }
    // In the room without having said "ready": plays as it is.
    for (int seat = 0; seat < Callbreak::seatsPerMatch; ++seat) {
        Seat& each = seats[static_cast<std::size_t>(seat)];
        if (each.kind == Seat::Kind::Person && !each.ready) {
            each.ready = true;
            foundOrder.push_back(seat);
        }
    }
    for (int seat = 0; seat < Callbreak::seatsPerMatch; ++seat) {
        Seat& each = seats[static_cast<std::size_t>(seat)];
        if (each.kind == Seat::Kind::Person)
            continue;
        // Each computer is seated before it is announced, because the progress message reads its
        // name and avatar from the seat.
        seatComputer(each);
        foundOrder.push_back(seat);
        announceMatchProgress(foundOrder, seat);
    }
    startMatch();
}

void CallbreakExtension::seatComputer(Seat& seat)
{
    auto& random = base::Random::shared();
    // Starting from a blank seat clears the user id, ready mark and url of whoever sat here
    // before.
    seat = Seat{};
    seat.kind = Seat::Kind::Computer;
    if (!settings.computerNames.empty())
        seat.name = settings.computerNames[static_cast<std::size_t>(random.Range(0, static_cast<int>(settings.computerNames.size())))];
    // The upper bound is exclusive: 8 avatars give 0 to 7. Raising a count of 0 to 1 keeps the
    // range from being empty and gives avatar 0.
    seat.avatarId = random.Range(0, std::max(settings.avatarCount, 1));
}

} // namespace callbreakroom
