// The game server: accepts connections, logs users into zones, keeps the
// rooms and their room lists, routes object messages and extension requests,
// and ends sessions that go idle or stay dropped too long. The game logic
// runs on the one thread that runs the io_context given to it; the
// connections' bytes move on connection threads of the server's own.
#pragma once

#include "net/FrameConnection.h"
#include "server/game/AddressSlots.h"
#include "server/game/ConnectionThreads.h"
#include "server/game/PeerLink.h"
#include "server/game/Room.h"
#include "server/game/ServerConfig.h"
#include "server/game/TokenVerifier.h"

#include <asio.hpp>
#include <asio/ssl.hpp>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace gameserver {

class GameServer {
public:
    using Clock = std::chrono::steady_clock;

    // `verifier` must outlive the server.
    GameServer(asio::io_context& io, ServerConfig config, TokenVerifier& verifier);
    ~GameServer();
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    // Rooms created with this extension id and class get an extension from
    // `factory`.
    void registerExtension(std::string id, std::string className, ExtensionFactory factory);

    // Loads the TLS files when set, binds and starts accepting. Port 0 binds
    // an ephemeral port (see port()). Returns a message, empty on success.
    std::string start();
    std::uint16_t port() const { return boundPort; }
    std::uint16_t httpPort() const { return boundHttpPort; }
    // Closes the listener and every connection; sessions end silently.
    void stop();

    // Operator actions. Each answers false when no such user is logged in.
    bool kick(std::string_view zone, std::string_view userName);
    // Bans the name for the life of the process and throws it out when on.
    void ban(std::string_view zone, std::string_view userName);

    // Idle users and ended sessions are looked for a slice at a time, so
    // that no pass holds the game thread for long (all of 20,000 users at
    // once took about 9 ms, felt by every request arriving meanwhile).
    static constexpr std::size_t sweepSlices = 16;

    std::size_t connectionCount() const { return peers.size(); }
    std::size_t userCount() const { return users.size(); }
    std::size_t roomCount() const { return rooms.size(); }

private:
    friend class Room;

    struct Zone {
        ZoneConfig config;
        std::unordered_map<std::string, std::int32_t> usersByName;
        // The rooms of the listed groups, in creation order: the room list.
        std::vector<std::int32_t> listedRooms;
        std::unordered_set<std::string> roomNames;
        // Users that follow the room list: logged in and in no game room.
        // Players at a table are left out, so that seating thousands of
        // players does not tell thousands of others each time.
        std::unordered_set<std::int32_t> listeners;
        std::set<std::string, std::less<>> banned;
        bool lists(const std::string& group) const;
    };

    struct User {
        std::int32_t id = 0;
        std::string name;
        Zone* zone = nullptr;
        std::shared_ptr<PeerLink> connection;   // empty while dropped
        std::vector<std::int32_t> rooms;        // join order; the last is the last joined
        std::vector<std::int32_t> createdEmpty; // rooms it created without joining
        Clock::time_point lastActivity;
        Clock::time_point droppedAt;
        std::string resumeToken;
        bool leaving = false;
    };

    struct Peer {
        std::shared_ptr<PeerLink> connection;
        std::int32_t userId = 0; // 0 until logged in
        Clock::time_point lastActivity;
        AddressSlots::Slot slot;
    };

    struct ExtensionKind {
        std::string className;
        ExtensionFactory factory;
    };

    void accept();
    void acceptHttp();
    // Serves a connection, whose socket lives on a connection thread:
    // registers it and starts reading.
    void adopt(std::shared_ptr<net::FrameConnection> connection, AddressSlots::Slot slot);
    // The slot of a connection just accepted; an empty one after closing it,
    // when its address holds all it may.
    AddressSlots::Slot takeSlot(asio::ip::tcp::socket& socket);
    // A connection to the HTTP port, on its connection thread: reads the
    // request's head and either upgrades it to the tunnel or passes it on
    // to the backend.
    void serveHttp(asio::ip::tcp::socket socket, AddressSlots::Slot slot);
    void readHttpHead(std::shared_ptr<struct HttpOpening> opening);
    void answerAndClose(std::shared_ptr<struct HttpOpening> opening, std::string_view status, std::string_view body);
    static void discardUntilClosed(std::shared_ptr<struct HttpOpening> opening);
    // Serves the tunnel connections upgraded since the last call.
    void adoptArrivals();
    void upgradeToTunnel(std::shared_ptr<struct HttpOpening> opening, std::string key, std::size_t headSize);
    void sweep();
    void scheduleSweep();
    void handleMessage(PeerLink& connection, net::ParamObject message);
    void handleClose(PeerLink& connection, std::string_view reason);

    void handleCrypto(Peer& peer);
    // False when refused at once; else the token check is under way and
    // finishLogin() answers.
    bool handleLogin(Peer& peer, const net::ParamObject& message);
    void finishLogin(Peer& peer, Zone& zone, const std::string& name, bool accepted);
    void handleResume(Peer& peer, const net::ParamObject& message);
    void handleJoin(User& user, const net::ParamObject& message);
    void handleCreate(User& user, const net::ParamObject& message);
    void handleLeave(User& user, const net::ParamObject& message);
    void handleExtension(User& user, const net::ParamObject& message);
    void handleObjectMessage(User& user, const net::ParamObject& message);

    // Binds `peer` to the user's session, replacing any connection it had.
    void attach(Peer& peer, User& user, std::string_view answerType);
    // Seats the user on `seat`, or the lowest free seat when 0.
    void join(User& user, Room& room, std::int32_t seat = 0);
    void leave(User& user, Room& room);
    // Ends the session: leaves every room, tells the client `reason` when it
    // is still connected, and forgets the user.
    void removeUser(std::int32_t userId, std::string_view reason);
    void scheduleRemoval(std::int32_t userId, std::string_view reason);
    void removeRoomIfEmpty(std::int32_t roomId);
    // Runs a call into the room's extension, or a timer it set, unless the
    // room is ending; an exception thrown from it ends the room instead of
    // reaching the loop.
    template <class Call>
    void containExtensionCall(Room& room, Call&& call);
    void endFaultedRoom(Room& room, std::string_view what);
    // Takes every user out of the room, then removes it; after the current call.
    void scheduleRoomClose(std::int32_t roomId);
    void scheduleRemovalIfEmpty(std::int32_t roomId);
    void closeRoom(std::int32_t roomId);
    // A room was locked, unlocked or hidden: its followers see the change.
    void roomListingChanged(Room& room);
    bool isUserConnected(std::int32_t userId);

    void send(const User& user, const net::ParamObject& message);
    void sendToZone(const Zone& zone, const std::string& group, const net::ParamObject& message);
    void sendExtensionResponse(std::int32_t userId, std::int32_t roomId, std::string_view command, const ParamObject& params);
    void sendRoomUpdate(const Room& room);
    // Sends the whole room list as "roomList" frames.
    void sendRoomList(const User& user);
    // Starts or stops the user's room-list events as it sits in game rooms
    // or not; one that starts again gets the list afresh when asked.
    void updateListening(User& user, bool sendListWhenStarting = true);
    Zone* findZone(std::string_view name);
    User* findUser(std::int32_t userId);
    Room* findRoom(std::int32_t roomId);
    static std::int32_t seatOf(const Room& room, std::int32_t userId);
    // Names of users, rooms and groups: 1 to maxBytes bytes, no control
    // characters.
    static bool isValidName(std::string_view name, std::size_t maxBytes);

    asio::io_context& io;
    ServerConfig config;
    AddressSlots addressSlots{config.maxConnectionsPerAddress};
    std::shared_ptr<net::UnsentBudget> unsentBudget = std::make_shared<net::UnsentBudget>(config.maxUnsentBytesTotal);
    TokenVerifier& verifier;
    asio::ip::tcp::acceptor acceptor;
    asio::ip::tcp::acceptor httpAcceptor;
    asio::steady_timer sweepTimer;
    asio::steady_timer acceptRetryTimer;
    asio::steady_timer httpRetryTimer;
    std::unique_ptr<asio::ssl::context> tlsContext;
    std::uint16_t boundPort = 0;
    std::uint16_t boundHttpPort = 0;
    bool running = false;

    std::vector<std::unique_ptr<Zone>> zones;
    std::map<std::string, ExtensionKind, std::less<>> extensions;
    std::unordered_map<PeerLink*, Peer> peers;
    std::unordered_map<std::int32_t, User> users;
    std::unordered_map<std::string, std::int32_t> usersByToken;
    std::unordered_map<std::int32_t, std::unique_ptr<Room>> rooms;
    std::unordered_map<std::int32_t, Zone*> roomZones;
    std::size_t nextSweepSlice = 0;
    std::int32_t nextUserId = 1;
    std::int32_t nextRoomId = 1;
    // After what their threads use, so that they stop before it goes.
    asio::thread_pool loginChecks{2};
    ConnectionThreads connectionThreads;
    // Tunnel connections handed from their threads to the game thread. Kept
    // here rather than in what is queued on the game thread's context, which
    // may outlive the connection threads' contexts they belong to.
    std::mutex arrivalsMutex;
    std::vector<std::pair<std::shared_ptr<net::FrameConnection>, AddressSlots::Slot>> arrivals;
};

template <class Call>
void GameServer::containExtensionCall(Room& room, Call&& call)
{
    if (room.isEnding())
        return;
    try {
        call();
    } catch (const std::exception& error) {
        endFaultedRoom(room, error.what());
    } catch (...) {
        endFaultedRoom(room, "an exception of an unknown kind");
    }
}

} // namespace gameserver
