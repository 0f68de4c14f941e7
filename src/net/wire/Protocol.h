// The messages of the game-server protocol: their type names, keys and the
// room and user records both ends exchange. docs/protocol.md is the prose.
#pragma once

#include "net/wire/ParamObject.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace net::protocol {

// Every frame's map carries its message type under this key.
inline constexpr std::string_view typeKey = "t";

// Client to server.
inline constexpr std::string_view cryptoRequest = "crypto";
inline constexpr std::string_view loginRequest = "login";
inline constexpr std::string_view resumeRequest = "resume";
inline constexpr std::string_view joinRoomRequest = "joinRoom";
inline constexpr std::string_view createRoomRequest = "createRoom";
inline constexpr std::string_view leaveRoomRequest = "leaveRoom";
inline constexpr std::string_view extensionRequest = "ext";
inline constexpr std::string_view objectMessageRequest = "objectMessage";
inline constexpr std::string_view logoutRequest = "logout";

// Server to client.
inline constexpr std::string_view cryptoReady = "cryptoReady";
inline constexpr std::string_view cryptoError = "cryptoError";
inline constexpr std::string_view loginOk = "login";
inline constexpr std::string_view loginError = "loginError";
inline constexpr std::string_view resumed = "resumed";
inline constexpr std::string_view resumeError = "resumeError";
inline constexpr std::string_view roomJoined = "roomJoined";
inline constexpr std::string_view roomJoinError = "roomJoinError";
inline constexpr std::string_view roomCreateError = "roomCreateError";
inline constexpr std::string_view roomList = "roomList";
inline constexpr std::string_view roomAdded = "roomAdded";
inline constexpr std::string_view roomRemoved = "roomRemoved";
inline constexpr std::string_view roomUpdated = "roomUpdated";
inline constexpr std::string_view userEntered = "userEntered";
inline constexpr std::string_view userLeft = "userLeft";
inline constexpr std::string_view objectMessage = "objectMessage";
inline constexpr std::string_view extensionResponse = "ext";
inline constexpr std::string_view connectionLost = "lost";
inline constexpr std::string_view requestError = "error";

// The reasons a connection ends, as the client's connection-lost event
// reports them.
inline constexpr std::string_view reasonManual = "manual";
inline constexpr std::string_view reasonIdle = "idle";
inline constexpr std::string_view reasonKick = "kick";
inline constexpr std::string_view reasonBan = "ban";
inline constexpr std::string_view reasonUnknown = "unknown";

// Rooms per "roomList" frame: well under the frame limit however long the
// rooms' names are.
inline constexpr std::size_t roomsPerListFrame = 100;

// "roomId" of an extension response that no room sent.
inline constexpr std::int32_t noRoom = -1;

struct UserInfo {
    std::int32_t id = 0;
    std::string name;
    // The user's seat number in a room, 1 up; 0 outside a room.
    std::int32_t playerId = 0;
    bool operator==(const UserInfo&) const = default;
};

// What a room shows of itself; its password never leaves the server.
struct RoomInfo {
    std::int32_t id = 0;
    std::string name;
    std::string group;
    bool isGame = false;
    bool isHidden = false;
    bool isPasswordProtected = false;
    std::int32_t maxUsers = 0;
    std::int32_t maxSpectators = 0;
    std::int32_t userCount = 0;
    std::int32_t spectatorCount = 0;
    // Filled only in a room-joined message: the users in the room.
    std::vector<UserInfo> users;
    bool operator==(const RoomInfo&) const = default;
};

// What a create-room request asks for.
struct RoomSettings {
    std::string name;
    std::string group;
    bool isGame = false;
    bool isHidden = false;
    std::string password;
    std::int32_t maxUsers = 4;
    std::int32_t maxSpectators = 0;
    std::string extensionId;
    std::string extensionClass;
};

ParamObject message(std::string_view type);
// The message type, or "" when the key is missing or not a string.
std::string typeOf(const ParamObject& message);
ParamObject errorMessage(std::string_view type, std::string_view text);

ParamObject toParamObject(const UserInfo& user);
std::optional<UserInfo> userFromParamObject(const ParamObject& object);
ParamObject toParamObject(const RoomInfo& room);
std::optional<RoomInfo> roomFromParamObject(const ParamObject& object);
ParamObject toParamObject(const RoomSettings& settings);
std::optional<RoomSettings> roomSettingsFromParamObject(const ParamObject& object);

// A room list travels as one object whose keys are the rooms' ids in
// decimal, in list order.
ParamObject toParamObject(const std::vector<RoomInfo>& rooms);
std::optional<std::vector<RoomInfo>> roomListFromParamObject(const ParamObject& object);

} // namespace net::protocol
