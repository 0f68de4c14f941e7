// A room for testing an extension without a server: it records what the
// extension sends and asks for, and its clock moves only when the test
// advances it, running the timers that fall due in order. A test seats
// users through it as the server would, so it reaches the extension by the
// same calls in the same order.
#pragma once

#include "server/game/RoomExtension.h"

#include <map>
#include <set>

namespace gameserver {

class ManualRoom final : public RoomContext {
public:
    struct Sent {
        std::string command;
        ParamObject params;
        std::int32_t userId; // one entry per recipient
    };

    explicit ManualRoom(net::protocol::RoomSettings settings, std::int32_t id = 1);

    // The extension that the room's calls go to; set before seating anyone.
    void attach(RoomExtension& roomExtension) { extension = &roomExtension; }

    // Asks the extension to admit the user and seats it as the server would
    // (locked, full and seat checks included); answers the seat number, or
    // nothing when refused, with the refusal's text in `refusal`.
    std::optional<std::int32_t> join(std::int32_t userId, const std::string& name, std::string* refusal = nullptr);
    // The user leaves the room: gone from it, then the extension is told.
    void leave(std::int32_t userId);
    void drop(std::int32_t userId);
    void returnUser(std::int32_t userId);
    // A request from a user of the room, with its seat as the server fills it.
    void request(std::int32_t userId, const std::string& command, const ParamObject& params = {});

    // Moves the clock on by `step`, running each timer at its due time, in
    // that order (by start order when two fall due together).
    void advance(std::chrono::milliseconds step);
    // Advances to the next timer's due time and runs it; false when none is set.
    bool runNextTimer();
    std::size_t pendingTimers() const { return timers.size(); }

    // What the extension sent so far, per recipient, in order.
    std::vector<Sent> sent;
    std::vector<const Sent*> sentTo(std::int32_t userId, std::string_view command = {}) const;
    std::vector<std::int32_t> kicked;
    bool closed = false;
    bool kept = false;

    RoomInfo room() const override;
    bool isConnected(std::int32_t userId) const override;
    Clock::time_point now() const override { return clock; }
    void send(std::string_view command, const ParamObject& params, const std::vector<std::int32_t>& userIds) override;
    void sendToRoom(std::string_view command, const ParamObject& params) override;
    void kick(std::int32_t userId) override { kicked.push_back(userId); }
    TimerId startTimer(std::chrono::milliseconds delay, std::function<void()> callback) override;
    void cancelTimer(TimerId timer) override { timers.erase(timer); }
    void setLocked(bool lock) override { locked = lock; }
    bool isLocked() const override { return locked; }
    void setHidden(bool hidden) override { settings.isHidden = hidden; }
    void setKeptWhenEmpty(bool keep) override { kept = keep; }
    void close() override { closed = true; }

private:
    struct Timer {
        Clock::time_point due;
        std::function<void()> callback;
    };
    UserInfo* find(std::int32_t userId);

    net::protocol::RoomSettings settings;
    std::int32_t roomId;
    RoomExtension* extension = nullptr;
    std::vector<UserInfo> users;
    std::set<std::int32_t> dropped;
    Clock::time_point clock{};
    std::map<TimerId, Timer> timers;
    TimerId nextTimer = 1;
    bool locked = false;
};

} // namespace gameserver
