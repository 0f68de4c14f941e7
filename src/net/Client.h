// The game-server client. The network runs on the client's own thread; every
// event it raises is queued and handed to the handlers only inside
// ProcessEvents(), which the owner calls once per frame on its main thread.
// All other calls are for that main thread too; none blocks.
#pragma once

#include "net/wire/FrameCodec.h"
#include "net/wire/Protocol.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace net {

using protocol::RoomInfo;
using protocol::RoomSettings;
using protocol::UserInfo;

struct ClientConfig {
    std::string host = "127.0.0.1";
    std::uint16_t port = 9933;
    std::string zone = "Callbreak";
    // Logs every frame's type in and out.
    bool debug = false;
    // When the game port cannot be reached, reach the same server through
    // the WebSocket tunnel on its HTTP port, `httpPort` (0: none), the port
    // the backend answers on; the game code sees no difference.
    bool useTunnelFallback = false;
    std::uint16_t httpPort = 8080;
    // The HTTP port speaks HTTPS (the server has a certificate): the tunnel
    // runs inside TLS, checked as the encryption upgrade is, and asking to
    // initialise encryption over it succeeds at once. Over a plain tunnel
    // that request fails and the connection stays plain.
    bool httpTls = false;
    FrameLimits limits;
    // After a connection breaks without a farewell, the client reconnects
    // and resumes its session for this long, trying at this interval.
    std::chrono::milliseconds retryWindow{std::chrono::seconds(10)};
    std::chrono::milliseconds retryInterval{std::chrono::milliseconds(500)};
    // The encryption upgrade checks the server's certificate against this
    // PEM file (or the system's store when empty) and its host name.
    std::string tlsCaFile;
    bool tlsVerifyPeer = true;
};

enum class EventKind {
    Connection,        // "success" bool; "errorMessage" on failure
    ConnectionLost,    // "reason": "manual", "idle", "kick", "ban" or "unknown"
    ConnectionRetry,   // the connection broke; the client is reconnecting
    ConnectionResume,  // the session was resumed on a new connection
    CryptoInit,        // "success" bool, "errorMessage"
    Login,             // user = own user; "zone"
    LoginError,        // "errorMessage"
    RoomJoin,          // room (with its users); "playerId"
    RoomJoinError,     // "errorMessage"
    RoomCreationError, // "errorMessage"
    RoomAdd,           // room
    RoomRemove,        // room
    UserCountChange,   // room
    UserEnterRoom,     // user, room
    UserExitRoom,      // user, room
    ObjectMessage,     // user = sender, room, "message" object
    ExtensionResponse, // "cmd" string, "params" object, "roomId" int
    RoomListUpdate,    // rooms = the whole room list, now the client's
    RequestError,      // "errorMessage": a request the server refused
    SocketError,       // "errorMessage"
};

struct Event {
    EventKind kind;
    ParamObject params;
    std::optional<RoomInfo> room;
    std::optional<UserInfo> user;
    // The room list of RoomListUpdate; the joined rooms a login or resume
    // brings.
    std::vector<RoomInfo> rooms;
    std::vector<RoomInfo> joined;
};

class Client {
public:
    using Handler = std::function<void(const Event& event)>;

    Client();
    // Drops the connection without a farewell.
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    void AddEventListener(EventKind kind, Handler handler);
    void RemoveAllEventListeners();
    // Delivers the queued events, in order, to the handlers of their kind.
    // Handlers may call anything here, including RemoveAllEventListeners
    // (the rest of the batch then finds no handler).
    void ProcessEvents();

    // Raises Connection with the outcome. Ignored while connected.
    void Connect(ClientConfig config);
    // Says goodbye; ConnectionLost "manual" follows.
    void Disconnect();
    // Drops the connection at once without a farewell and without trying to
    // resume; ConnectionLost "unknown" follows.
    void KillConnection();
    bool IsConnected() const { return connected; }

    void InitCrypto();
    // The password is the backend session token of `userName`.
    void Login(const std::string& userName, const std::string& password);
    void JoinRoom(std::int32_t roomId, const std::string& password = "");
    // With `join`, the client is seated on creation, first leaving
    // `roomToLeave` when given.
    void CreateRoom(const RoomSettings& settings, bool join = true, std::optional<std::int32_t> roomToLeave = std::nullopt);
    // The last joined room when no id is given.
    void LeaveRoom(std::optional<std::int32_t> roomId = std::nullopt);
    void SendExtensionRequest(const std::string& command, const ParamObject& params, std::optional<std::int32_t> roomId = std::nullopt);
    void SendObjectMessage(const ParamObject& params, std::optional<std::int32_t> roomId = std::nullopt);

    // State as of the last ProcessEvents().
    const std::optional<UserInfo>& MySelf() const { return self; }
    // The own player id in the room, 0 when not in it.
    std::int32_t MyPlayerId(std::int32_t roomId) const;
    std::optional<RoomInfo> LastJoinedRoom() const;
    std::vector<RoomInfo> JoinedRooms() const;
    const std::vector<RoomInfo>& RoomList() const { return roomList; }
    const ClientConfig& Config() const { return config; }

private:
    class Network;

    void request(ParamObject message);
    void apply(Event& event);
    void forgetRoom(std::int32_t roomId);
    RoomInfo* listed(std::int32_t roomId);

    ClientConfig config;
    std::unique_ptr<Network> network;
    std::multimap<EventKind, Handler> handlers;
    std::uint64_t handlersGeneration = 0;

    bool connected = false;
    std::optional<UserInfo> self;
    std::vector<RoomInfo> roomList;
    // Joined rooms in join order; the last is the last joined.
    std::vector<RoomInfo> joinedRooms;
    std::map<std::int32_t, std::int32_t> playerIds;
};

} // namespace net
