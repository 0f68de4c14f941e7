// One room of a zone: its settings, its users with their seat numbers, its
// extension and the extension's timers.
#pragma once

#include "net/wire/FrameCodec.h"
#include "server/game/RoomExtension.h"

#include <asio.hpp>

#include <map>
#include <memory>
#include <string>

namespace gameserver {

class GameServer;

class Room final : public RoomContext {
public:
    Room(GameServer& server, asio::io_context& io, std::int32_t id, net::protocol::RoomSettings settings);
    ~Room() override;
    Room(const Room&) = delete;
    Room& operator=(const Room&) = delete;

    std::int32_t id() const { return roomId; }
    const net::protocol::RoomSettings& settings() const { return roomSettings; }
    const std::vector<UserInfo>& members() const { return users; }
    bool contains(std::int32_t userId) const;
    bool isFull() const { return static_cast<std::int32_t>(users.size()) >= roomSettings.maxUsers; }
    // Whether `seat` is a seat number of this room (1 to its most users) that
    // nobody sits on.
    bool isSeatFree(std::int32_t seat) const;
    // Seats the user on `seat`, or on the lowest free seat number when 0;
    // answers the seat.
    std::int32_t add(std::int32_t userId, const std::string& name, std::int32_t seat = 0);
    void remove(std::int32_t userId);
    // The room as the room list shows it: without its users.
    RoomInfo listing() const;
    // The listing as a room-list frame carries it, encoded once for all the
    // logins until the room's count changes.
    net::EncodedMember encodedListing() const;

    void setExtension(std::unique_ptr<RoomExtension> created) { roomExtension = std::move(created); }
    RoomExtension* extension() const { return roomExtension.get(); }
    // Closing, or its extension failed: nothing more reaches the extension.
    bool isEnding() const { return ending; }
    void markEnding() { ending = true; }
    // Whether the zone's room list shows the room; kept by the server.
    bool inRoomList = false;

    RoomInfo room() const override;
    bool isConnected(std::int32_t userId) const override;
    Clock::time_point now() const override { return Clock::now(); }
    void send(std::string_view command, const ParamObject& params, const std::vector<std::int32_t>& userIds) override;
    void sendToRoom(std::string_view command, const ParamObject& params) override;
    void kick(std::int32_t userId) override;
    TimerId startTimer(std::chrono::milliseconds delay, std::function<void()> callback) override;
    void cancelTimer(TimerId timer) override;
    void setLocked(bool locked) override;
    bool isLocked() const override { return locked; }
    void setHidden(bool hidden) override;
    void setKeptWhenEmpty(bool kept) override;
    bool isKeptWhenEmpty() const { return kept; }
    void close() override;

private:
    GameServer& server;
    asio::io_context& io;
    std::int32_t roomId;
    net::protocol::RoomSettings roomSettings;
    std::vector<UserInfo> users;
    std::string listingKey;
    mutable std::string listingBody; // empty until asked for, and after a change
    std::unique_ptr<RoomExtension> roomExtension;
    bool locked = false;
    bool ending = false;
    bool kept = false;
    std::map<TimerId, std::unique_ptr<asio::steady_timer>> timers;
    TimerId nextTimer = 1;
    // Timer handlers check this, since the room may be gone when they run.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

} // namespace gameserver
