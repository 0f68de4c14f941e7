#include "server/game/GameServer.h"

#include "engine/Log.h"

#include <openssl/rand.h>

#include <algorithm>

namespace gameserver {

namespace protocol = net::protocol;

namespace {

// A fresh, unguessable resume token: 128 random bits in hex.
std::string newResumeToken()
{
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        return {};
    static constexpr char digits[] = "0123456789abcdef";
    std::string token;
    for (unsigned char byte : bytes) {
        token.push_back(digits[byte >> 4]);
        token.push_back(digits[byte & 15]);
    }
    return token;
}

bool isValidName(std::string_view name, std::size_t maxBytes)
{
    if (name.empty() || name.size() > maxBytes)
        return false;
    return std::none_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

} // namespace

bool GameServer::Zone::lists(const std::string& group) const
{
    return std::find(config.listedGroups.begin(), config.listedGroups.end(), group) != config.listedGroups.end();
}

GameServer::GameServer(asio::io_context& context, ServerConfig settings, TokenVerifier& tokenVerifier)
    : io(context), config(std::move(settings)), verifier(tokenVerifier), acceptor(context), tunnelAcceptor(context), sweepTimer(context), acceptRetryTimer(context), tunnelRetryTimer(context)
{
    for (const ZoneConfig& zone : config.zones)
        zones.push_back(std::make_unique<Zone>(Zone{zone, {}, {}, {}, {}, {}}));
}

GameServer::~GameServer() { stop(); }

void GameServer::registerExtension(std::string id, std::string className, ExtensionFactory factory)
{
    extensions[std::move(id)] = {std::move(className), std::move(factory)};
}

std::string GameServer::start()
{
    if (!config.tlsCertificateFile.empty() || !config.tlsKeyFile.empty()) {
        auto context = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_server);
        std::error_code error;
        context->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 | asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 | asio::ssl::context::no_tlsv1_1);
        context->use_certificate_chain_file(config.tlsCertificateFile, error);
        if (error)
            return "cannot read the TLS certificate " + config.tlsCertificateFile + ": " + error.message();
        context->use_private_key_file(config.tlsKeyFile, asio::ssl::context::pem, error);
        if (error)
            return "cannot read the TLS key " + config.tlsKeyFile + ": " + error.message();
        tlsContext = std::move(context);
    }

    std::error_code error;
    asio::ip::address address = asio::ip::make_address(config.bindAddress, error);
    if (error)
        return "bad bind address " + config.bindAddress;
    auto listen = [&](asio::ip::tcp::acceptor& listener, std::uint16_t port) -> std::string {
        asio::ip::tcp::endpoint endpoint(address, port);
        listener.open(endpoint.protocol(), error);
        if (!error)
            listener.set_option(asio::ip::tcp::acceptor::reuse_address(true), error);
        if (!error)
            listener.bind(endpoint, error);
        if (!error)
            listener.listen(asio::socket_base::max_listen_connections, error);
        if (error)
            return "cannot listen on port " + std::to_string(port) + ": " + error.message();
        return {};
    };
    if (std::string failed = listen(acceptor, config.port); !failed.empty())
        return failed;
    boundPort = acceptor.local_endpoint().port();
    if (config.tunnelPort) {
        if (std::string failed = listen(tunnelAcceptor, *config.tunnelPort); !failed.empty())
            return failed;
        boundTunnelPort = tunnelAcceptor.local_endpoint().port();
    }
    running = true;
    accept();
    if (config.tunnelPort)
        acceptTunnel();
    scheduleSweep();
    engine::Log::write("game server: listening on port ", boundPort, tlsContext ? " (TLS upgrade available)" : "");
    if (config.tunnelPort)
        engine::Log::write("game server: tunnel on port ", boundTunnelPort, " at ", net::tunnelPath);
    return {};
}

void GameServer::stop()
{
    if (!running)
        return;
    running = false;
    std::error_code ignored;
    acceptor.close(ignored);
    tunnelAcceptor.close(ignored);
    sweepTimer.cancel();
    acceptRetryTimer.cancel();
    tunnelRetryTimer.cancel();
    for (auto& [raw, peer] : peers)
        peer.connection->close();
    peers.clear();
    rooms.clear();
    users.clear();
    usersByToken.clear();
    for (auto& zone : zones) {
        zone->usersByName.clear();
        zone->listedRooms.clear();
        zone->roomNames.clear();
        zone->listeners.clear();
    }
    roomZones.clear();
}

void GameServer::accept()
{
    acceptor.async_accept([this](const std::error_code& error, asio::ip::tcp::socket socket) {
        if (!running)
            return;
        if (error) {
            // Out of descriptors, usually: wait a little rather than spin.
            engine::Log::write("game server: accept failed: ", error.message());
            acceptRetryTimer.expires_after(std::chrono::milliseconds(100));
            acceptRetryTimer.async_wait([this](const std::error_code& waitError) {
                if (!waitError && running)
                    accept();
            });
            return;
        }
        adopt(std::make_shared<net::FrameConnection>(std::move(socket), config.frameLimits));
        accept();
    });
}

void GameServer::adopt(std::shared_ptr<net::FrameConnection> connection)
{
    net::FrameConnection* raw = connection.get();
    peers[raw] = Peer{connection, 0, Clock::now(), connection->remoteAddress()};
    connection->start([this, raw](net::ParamObject message) { handleMessage(raw, std::move(message)); },
                      [this, raw](std::string_view reason) { handleClose(raw, reason); });
}

void GameServer::acceptTunnel()
{
    tunnelAcceptor.async_accept([this](const std::error_code& error, asio::ip::tcp::socket socket) {
        if (!running)
            return;
        if (error) {
            engine::Log::write("game server: tunnel accept failed: ", error.message());
            tunnelRetryTimer.expires_after(std::chrono::milliseconds(100));
            tunnelRetryTimer.async_wait([this](const std::error_code& waitError) {
                if (!waitError && running)
                    acceptTunnel();
            });
            return;
        }
        // The HTTP upgrade, bounded in size and time, then frames in
        // WebSocket messages like any other connection.
        struct Handshake {
            Handshake(asio::ip::tcp::socket connected, asio::io_context& context)
                : socket(std::move(connected)), buffer(net::maxHandshakeBytes), deadline(context, std::chrono::seconds(10)) {}
            asio::ip::tcp::socket socket;
            asio::streambuf buffer;
            asio::steady_timer deadline;
            std::string answer;
        };
        auto handshake = std::make_shared<Handshake>(std::move(socket), io);
        handshake->deadline.async_wait([handshake](const std::error_code& waitError) {
            std::error_code ignored;
            if (!waitError)
                handshake->socket.close(ignored);
        });
        asio::async_read_until(handshake->socket, handshake->buffer, "\r\n\r\n", [this, handshake](const std::error_code& readError, std::size_t headSize) {
            if (readError || !running) {
                handshake->deadline.cancel();
                return;
            }
            std::string bytes(asio::buffers_begin(handshake->buffer.data()), asio::buffers_end(handshake->buffer.data()));
            const std::optional<std::string> key = net::webSocketRequestKey(std::string_view(bytes).substr(0, headSize), net::tunnelPath);
            handshake->answer = key ? net::webSocketResponse(*key) : "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            asio::async_write(handshake->socket, asio::buffer(handshake->answer), [this, handshake, upgraded = key.has_value(), early = bytes.substr(headSize)](const std::error_code& writeError, std::size_t) {
                handshake->deadline.cancel();
                if (writeError || !upgraded || !running) {
                    std::error_code ignored;
                    handshake->socket.close(ignored);
                    return;
                }
                auto connection = std::make_shared<net::FrameConnection>(std::move(handshake->socket), config.frameLimits);
                connection->useWebSocket(false, early);
                adopt(std::move(connection));
            });
        });
        acceptTunnel();
    });
}

void GameServer::scheduleSweep()
{
    sweepTimer.expires_after(config.sweepInterval);
    sweepTimer.async_wait([this](const std::error_code& error) {
        if (error || !running)
            return;
        sweep();
        scheduleSweep();
    });
}

void GameServer::sweep()
{
    const Clock::time_point now = Clock::now();
    std::vector<std::int32_t> idle;
    std::vector<std::int32_t> gone;
    for (const auto& [id, user] : users) {
        if (user.connection && now - user.lastActivity > config.idleTimeout)
            idle.push_back(id);
        else if (!user.connection && now - user.droppedAt > config.resumeWindow)
            gone.push_back(id);
    }
    for (std::int32_t id : idle)
        removeUser(id, protocol::reasonIdle);
    for (std::int32_t id : gone)
        removeUser(id, protocol::reasonUnknown);

    std::vector<net::FrameConnection*> silent;
    for (const auto& [raw, peer] : peers)
        if (peer.userId == 0 && now - peer.lastActivity > config.idleTimeout)
            silent.push_back(raw);
    for (net::FrameConnection* raw : silent) {
        net::ParamObject lost = protocol::message(protocol::connectionLost);
        lost.PutUtfString("reason", std::string(protocol::reasonIdle));
        raw->send(lost);
        raw->closeAfterSending();
        peers.erase(raw);
    }
}

void GameServer::handleMessage(net::FrameConnection* connection, net::ParamObject message)
{
    auto found = peers.find(connection);
    if (found == peers.end())
        return;
    Peer& peer = found->second;
    peer.lastActivity = Clock::now();
    const std::string type = protocol::typeOf(message);

    if (type == protocol::cryptoRequest)
        return handleCrypto(peer);
    if (type == protocol::loginRequest)
        return handleLogin(peer, message);
    if (type == protocol::resumeRequest)
        return handleResume(peer, message);

    User* user = findUser(peer.userId);
    if (user == nullptr) {
        peer.connection->send(protocol::errorMessage(protocol::requestError, "Log in first"));
        return;
    }
    user->lastActivity = peer.lastActivity;
    if (type == protocol::joinRoomRequest)
        handleJoin(*user, message);
    else if (type == protocol::createRoomRequest)
        handleCreate(*user, message);
    else if (type == protocol::leaveRoomRequest)
        handleLeave(*user, message);
    else if (type == protocol::extensionRequest)
        handleExtension(*user, message);
    else if (type == protocol::objectMessageRequest)
        handleObjectMessage(*user, message);
    else if (type == protocol::logoutRequest)
        removeUser(user->id, protocol::reasonManual);
    else
        peer.connection->send(protocol::errorMessage(protocol::requestError, "Unknown request \"" + type + "\""));
}

void GameServer::handleClose(net::FrameConnection* connection, std::string_view reason)
{
    auto found = peers.find(connection);
    if (found == peers.end())
        return;
    const Peer peer = found->second;
    peers.erase(found);
    engine::Log::write("game server: connection from ", peer.address, " ended: ", reason);
    User* user = findUser(peer.userId);
    if (user == nullptr || user->connection != peer.connection)
        return;
    // Without a farewell the session waits for the client to come back.
    user->connection.reset();
    user->droppedAt = Clock::now();
    if (config.resumeWindow.count() <= 0) {
        removeUser(user->id, protocol::reasonUnknown);
        return;
    }
    const UserInfo dropped{user->id, user->name, 0};
    for (std::int32_t roomId : std::vector<std::int32_t>(user->rooms))
        if (Room* room = findRoom(roomId); room && room->extension())
            room->extension()->userDropped(UserInfo{dropped.id, dropped.name, seatOf(*room, dropped.id)});
}

std::int32_t GameServer::seatOf(const Room& room, std::int32_t userId)
{
    for (const UserInfo& member : room.members())
        if (member.id == userId)
            return member.playerId;
    return 0;
}

void GameServer::handleCrypto(Peer& peer)
{
    if (peer.connection->isWebSocket()) {
        peer.connection->send(protocol::errorMessage(protocol::cryptoError, "Encryption is not available over the tunnel"));
        return;
    }
    if (!tlsContext) {
        peer.connection->send(protocol::errorMessage(protocol::cryptoError, "Encryption is not available on this server"));
        return;
    }
    if (peer.connection->isTls()) {
        peer.connection->send(protocol::errorMessage(protocol::cryptoError, "Encryption is already on"));
        return;
    }
    peer.connection->send(protocol::message(protocol::cryptoReady));
    net::FrameConnection* raw = peer.connection.get();
    peer.connection->startTls(*tlsContext, asio::ssl::stream_base::server, [this, raw](const std::error_code& error) {
        if (error)
            handleClose(raw, "TLS handshake failed: " + error.message());
    });
}

void GameServer::handleLogin(Peer& peer, const net::ParamObject& message)
{
    if (peer.userId != 0) {
        peer.connection->send(protocol::errorMessage(protocol::loginError, "Already logged in"));
        return;
    }
    auto zoneName = message.GetUtfString("zone");
    auto name = message.GetUtfString("user");
    auto password = message.GetUtfString("password");
    if (!zoneName || !name || !password) {
        peer.connection->send(protocol::errorMessage(protocol::loginError, "The login request lacks the zone, user or password"));
        return;
    }
    Zone* zone = findZone(*zoneName);
    if (zone == nullptr) {
        peer.connection->send(protocol::errorMessage(protocol::loginError, "The zone \"" + *zoneName + "\" does not exist"));
        return;
    }
    if (!isValidName(*name, config.maxUserNameBytes)) {
        peer.connection->send(protocol::errorMessage(protocol::loginError, "The user name is not valid"));
        return;
    }
    if (zone->banned.contains(*name)) {
        peer.connection->send(protocol::errorMessage(protocol::loginError, "The user is banned"));
        return;
    }
    if (!verifier.verify(*name, *password)) {
        engine::Log::write("game server: login refused for ", *name, " from ", peer.address);
        peer.connection->send(protocol::errorMessage(protocol::loginError, "The user name or session token is wrong"));
        return;
    }
    // A second login with the same name takes the session over.
    auto existing = zone->usersByName.find(*name);
    if (existing != zone->usersByName.end()) {
        attach(peer, users.at(existing->second), protocol::loginOk);
        return;
    }
    User& user = users[nextUserId];
    user.id = nextUserId++;
    user.name = *name;
    user.zone = zone;
    zone->usersByName[user.name] = user.id;
    engine::Log::write("game server: ", user.name, " logged into ", zone->config.name, " from ", peer.address);
    attach(peer, user, protocol::loginOk);
}

void GameServer::handleResume(Peer& peer, const net::ParamObject& message)
{
    auto token = message.GetUtfString("token");
    auto found = token ? usersByToken.find(*token) : usersByToken.end();
    if (peer.userId != 0 || found == usersByToken.end()) {
        peer.connection->send(protocol::errorMessage(protocol::resumeError, "The session has ended"));
        return;
    }
    attach(peer, users.at(found->second), protocol::resumed);
}

void GameServer::attach(Peer& peer, User& user, std::string_view answerType)
{
    const bool wasDropped = !user.connection;
    if (user.connection) {
        net::ParamObject lost = protocol::message(protocol::connectionLost);
        lost.PutUtfString("reason", std::string(protocol::reasonKick));
        user.connection->send(lost);
        user.connection->closeAfterSending();
        peers.erase(user.connection.get());
    }
    user.connection = peer.connection;
    user.lastActivity = Clock::now();
    peer.userId = user.id;
    usersByToken.erase(user.resumeToken);
    user.resumeToken = newResumeToken();
    usersByToken[user.resumeToken] = user.id;

    // The list comes first, so that the client has it when the answer lands.
    sendRoomList(user);
    updateListening(user, false);
    net::ParamObject answer = protocol::message(answerType);
    answer.PutParamObject("user", protocol::toParamObject(UserInfo{user.id, user.name, 0}));
    answer.PutUtfString("zone", user.zone->config.name);
    answer.PutUtfString("token", user.resumeToken);
    std::vector<RoomInfo> joined;
    for (std::int32_t roomId : user.rooms)
        if (Room* room = findRoom(roomId))
            joined.push_back(room->room());
    answer.PutParamObject("joined", protocol::toParamObject(joined));
    send(user, answer);

    if (!wasDropped)
        return;
    for (std::int32_t roomId : std::vector<std::int32_t>(user.rooms))
        if (Room* room = findRoom(roomId); room && room->extension())
            room->extension()->userReturned(UserInfo{user.id, user.name, seatOf(*room, user.id)});
}

void GameServer::handleJoin(User& user, const net::ParamObject& message)
{
    auto roomId = message.GetInt("id");
    Room* room = roomId ? findRoom(*roomId) : nullptr;
    if (room == nullptr || roomZones.at(room->id()) != user.zone) {
        send(user, protocol::errorMessage(protocol::roomJoinError, "The room does not exist"));
        return;
    }
    if (room->contains(user.id)) {
        // Joining again (after a reconnection, say) confirms the seat.
        std::erase(user.rooms, room->id());
        user.rooms.push_back(room->id());
        net::ParamObject joined = protocol::message(protocol::roomJoined);
        joined.PutParamObject("room", protocol::toParamObject(room->room()));
        joined.PutInt("playerId", seatOf(*room, user.id));
        send(user, joined);
        return;
    }
    if (room->isFull()) {
        send(user, protocol::errorMessage(protocol::roomJoinError, "The room is full"));
        return;
    }
    if (user.rooms.size() >= config.maxRoomsPerUser) {
        send(user, protocol::errorMessage(protocol::roomJoinError, "You are in too many rooms"));
        return;
    }
    if (!room->settings().password.empty() && message.GetUtfString("password").value_or("") != room->settings().password) {
        send(user, protocol::errorMessage(protocol::roomJoinError, "The room password is wrong"));
        return;
    }
    join(user, *room);
}

void GameServer::handleCreate(User& user, const net::ParamObject& message)
{
    auto requested = message.GetParamObject("room");
    std::optional<protocol::RoomSettings> settings = requested ? protocol::roomSettingsFromParamObject(*requested) : std::nullopt;
    auto refuse = [&](std::string_view text) { send(user, protocol::errorMessage(protocol::roomCreateError, text)); };
    if (!settings || !isValidName(settings->name, config.maxRoomNameBytes) || !isValidName(settings->group, config.maxRoomNameBytes) ||
        settings->maxUsers < 1 || settings->maxUsers > config.maxUsersPerRoom || settings->maxSpectators < 0 ||
        settings->maxSpectators > config.maxUsersPerRoom)
        return refuse("The room settings are not valid");
    Zone& zone = *user.zone;
    if (zone.roomNames.contains(settings->name))
        return refuse("A room with that name exists");
    const bool joining = message.GetBool("join").value_or(true);
    const auto leaveId = message.GetInt("leaveId");
    std::erase_if(user.createdEmpty, [&](std::int32_t roomId) {
        Room* created = findRoom(roomId);
        return created == nullptr || !created->members().empty();
    });
    const bool leavesOne = leaveId && std::find(user.rooms.begin(), user.rooms.end(), *leaveId) != user.rooms.end();
    if (joining && user.rooms.size() - (leavesOne ? 1 : 0) >= config.maxRoomsPerUser)
        return refuse("You are in too many rooms");
    if (!joining && user.createdEmpty.size() >= config.maxRoomsPerUser)
        return refuse("You have too many empty rooms");
    const ExtensionKind* kind = nullptr;
    if (!settings->extensionId.empty()) {
        auto found = extensions.find(settings->extensionId);
        if (found == extensions.end() || found->second.className != settings->extensionClass)
            return refuse("The room extension does not exist");
        kind = &found->second;
    }

    const std::int32_t roomId = nextRoomId++;
    auto created = std::make_unique<Room>(*this, io, roomId, std::move(*settings));
    Room& room = *created;
    rooms.emplace(roomId, std::move(created));
    roomZones[roomId] = &zone;
    zone.roomNames.insert(room.settings().name);
    if (zone.lists(room.settings().group))
        zone.listedRooms.push_back(roomId);
    if (kind != nullptr)
        room.setExtension(kind->factory(room));
    net::ParamObject added = protocol::message(protocol::roomAdded);
    added.PutParamObject("room", protocol::toParamObject(room.listing()));
    sendToZone(zone, room.settings().group, added);
    // The creator hears of its room even when it follows no room list.
    if (!zone.lists(room.settings().group) || !zone.listeners.contains(user.id))
        send(user, added);

    if (!joining) {
        user.createdEmpty.push_back(roomId);
        return;
    }
    if (leavesOne)
        leave(user, *findRoom(*leaveId));
    join(user, room);
}

void GameServer::handleLeave(User& user, const net::ParamObject& message)
{
    std::int32_t roomId = message.GetInt("id").value_or(user.rooms.empty() ? 0 : user.rooms.back());
    Room* room = findRoom(roomId);
    if (room == nullptr || !room->contains(user.id)) {
        send(user, protocol::errorMessage(protocol::requestError, "You are not in that room"));
        return;
    }
    leave(user, *room);
}

void GameServer::handleExtension(User& user, const net::ParamObject& message)
{
    auto command = message.GetUtfString("cmd");
    std::int32_t roomId = message.GetInt("roomId").value_or(user.rooms.empty() ? 0 : user.rooms.back());
    Room* room = findRoom(roomId);
    if (!command) {
        send(user, protocol::errorMessage(protocol::requestError, "The extension request lacks a command"));
        return;
    }
    if (room == nullptr || !room->contains(user.id)) {
        send(user, protocol::errorMessage(protocol::requestError, "You are not in that room"));
        return;
    }
    if (room->extension() == nullptr) {
        send(user, protocol::errorMessage(protocol::requestError, "The room has no extension"));
        return;
    }
    room->extension()->handleRequest(*command, UserInfo{user.id, user.name, seatOf(*room, user.id)}, message.GetParamObject("params").value_or(ParamObject{}));
}

void GameServer::handleObjectMessage(User& user, const net::ParamObject& message)
{
    std::int32_t roomId = message.GetInt("roomId").value_or(user.rooms.empty() ? 0 : user.rooms.back());
    Room* room = findRoom(roomId);
    if (room == nullptr || !room->contains(user.id)) {
        send(user, protocol::errorMessage(protocol::requestError, "You are not in that room"));
        return;
    }
    net::ParamObject forwarded = protocol::message(protocol::objectMessage);
    forwarded.PutInt("roomId", roomId);
    forwarded.PutParamObject("sender", protocol::toParamObject(UserInfo{user.id, user.name, seatOf(*room, user.id)}));
    forwarded.PutParamObject("params", message.GetParamObject("params").value_or(ParamObject{}));
    const std::string frame = net::encodeFrame(forwarded);
    for (const UserInfo& member : room->members())
        if (member.id != user.id)
            if (User* recipient = findUser(member.id); recipient && recipient->connection)
                recipient->connection->sendFrame(frame);
}

void GameServer::join(User& user, Room& room)
{
    const std::int32_t seat = room.add(user.id, user.name);
    user.rooms.push_back(room.id());
    const UserInfo entered{user.id, user.name, seat};

    net::ParamObject enteredMessage = protocol::message(protocol::userEntered);
    enteredMessage.PutInt("roomId", room.id());
    enteredMessage.PutParamObject("user", protocol::toParamObject(entered));
    const std::string frame = net::encodeFrame(enteredMessage);
    for (const UserInfo& member : room.members())
        if (member.id != user.id)
            if (User* other = findUser(member.id); other && other->connection)
                other->connection->sendFrame(frame);

    net::ParamObject joined = protocol::message(protocol::roomJoined);
    joined.PutParamObject("room", protocol::toParamObject(room.room()));
    joined.PutInt("playerId", seat);
    send(user, joined);
    updateListening(user);
    sendRoomUpdate(room);
    if (room.extension())
        room.extension()->userJoined(entered);
}

void GameServer::leave(User& user, Room& room)
{
    const UserInfo left{user.id, user.name, seatOf(room, user.id)};
    net::ParamObject leftMessage = protocol::message(protocol::userLeft);
    leftMessage.PutInt("roomId", room.id());
    leftMessage.PutParamObject("user", protocol::toParamObject(left));
    const std::string frame = net::encodeFrame(leftMessage);
    // The leaver hears it too: that is how a client learns it is out.
    for (const UserInfo& member : room.members())
        if (User* other = findUser(member.id); other && other->connection)
            other->connection->sendFrame(frame);
    room.remove(user.id);
    std::erase(user.rooms, room.id());
    if (room.extension())
        room.extension()->userLeft(left);
    sendRoomUpdate(room);
    removeRoomIfEmpty(room.id());
    updateListening(user);
}

void GameServer::removeUser(std::int32_t userId, std::string_view reason)
{
    User* user = findUser(userId);
    if (user == nullptr)
        return;
    // A leaving user needs no fresh room list on its way out.
    user->zone->listeners.erase(userId);
    user->leaving = true;
    for (std::int32_t roomId : std::vector<std::int32_t>(user->rooms))
        if (Room* room = findRoom(roomId))
            leave(*user, *room);
    if (user->connection) {
        net::ParamObject lost = protocol::message(protocol::connectionLost);
        lost.PutUtfString("reason", std::string(reason));
        user->connection->send(lost);
        user->connection->closeAfterSending();
        peers.erase(user->connection.get());
    }
    // Rooms it made and nobody used go with it.
    for (std::int32_t roomId : user->createdEmpty)
        removeRoomIfEmpty(roomId);
    engine::Log::write("game server: ", user->name, " left ", user->zone->config.name, " (", reason, ")");
    usersByToken.erase(user->resumeToken);
    user->zone->usersByName.erase(user->name);
    user->zone->listeners.erase(userId);
    users.erase(userId);
}

void GameServer::scheduleRemoval(std::int32_t userId, std::string_view reason)
{
    asio::post(io, [this, userId, reason = std::string(reason)] {
        if (running)
            removeUser(userId, reason);
    });
}

bool GameServer::kick(std::string_view zoneName, std::string_view userName)
{
    Zone* zone = findZone(zoneName);
    if (zone == nullptr)
        return false;
    auto found = zone->usersByName.find(std::string(userName));
    if (found == zone->usersByName.end())
        return false;
    removeUser(found->second, protocol::reasonKick);
    return true;
}

void GameServer::ban(std::string_view zoneName, std::string_view userName)
{
    Zone* zone = findZone(zoneName);
    if (zone == nullptr)
        return;
    zone->banned.emplace(userName);
    auto found = zone->usersByName.find(std::string(userName));
    if (found != zone->usersByName.end())
        removeUser(found->second, protocol::reasonBan);
}

void GameServer::removeRoomIfEmpty(std::int32_t roomId)
{
    Room* room = findRoom(roomId);
    if (room == nullptr || !room->members().empty())
        return;
    Zone& zone = *roomZones.at(roomId);
    const std::string group = room->settings().group;
    zone.roomNames.erase(room->settings().name);
    if (zone.lists(group))
        std::erase(zone.listedRooms, roomId);
    roomZones.erase(roomId);
    rooms.erase(roomId);
    net::ParamObject removed = protocol::message(protocol::roomRemoved);
    removed.PutInt("id", roomId);
    sendToZone(zone, group, removed);
}

void GameServer::send(const User& user, const net::ParamObject& message)
{
    if (user.connection)
        user.connection->send(message);
}

void GameServer::sendToZone(const Zone& zone, const std::string& group, const net::ParamObject& message)
{
    if (!zone.lists(group))
        return;
    const std::string frame = net::encodeFrame(message);
    for (std::int32_t id : zone.listeners)
        if (User* user = findUser(id); user && user->connection)
            user->connection->sendFrame(frame);
}

void GameServer::sendExtensionResponse(std::int32_t userId, std::int32_t roomId, std::string_view command, const ParamObject& params)
{
    User* user = findUser(userId);
    if (user == nullptr || !user->connection)
        return;
    net::ParamObject response = protocol::message(protocol::extensionResponse);
    response.PutUtfString("cmd", std::string(command));
    response.PutInt("roomId", roomId);
    response.PutParamObject("params", params);
    user->connection->send(response);
}

void GameServer::sendRoomUpdate(const Room& room)
{
    net::ParamObject update = protocol::message(protocol::roomUpdated);
    update.PutInt("id", room.id());
    update.PutInt("userCount", static_cast<std::int32_t>(room.members().size()));
    update.PutInt("spectatorCount", 0);
    sendToZone(*roomZones.at(room.id()), room.settings().group, update);
}

void GameServer::sendRoomList(const User& user)
{
    const Zone& zone = *user.zone;
    std::size_t sent = 0;
    do {
        std::vector<RoomInfo> chunk;
        for (; sent < zone.listedRooms.size() && chunk.size() < protocol::roomsPerListFrame; ++sent)
            chunk.push_back(rooms.at(zone.listedRooms[sent])->listing());
        net::ParamObject list = protocol::message(protocol::roomList);
        list.PutParamObject("rooms", protocol::toParamObject(chunk));
        list.PutBool("last", sent == zone.listedRooms.size());
        send(user, list);
    } while (sent < zone.listedRooms.size());
}

void GameServer::updateListening(User& user, bool sendListWhenStarting)
{
    if (user.leaving)
        return;
    const bool atTable = std::any_of(user.rooms.begin(), user.rooms.end(), [&](std::int32_t roomId) {
        Room* room = findRoom(roomId);
        return room && room->settings().isGame;
    });
    if (atTable) {
        user.zone->listeners.erase(user.id);
    } else if (user.zone->listeners.insert(user.id).second && sendListWhenStarting) {
        sendRoomList(user);
    }
}

GameServer::Zone* GameServer::findZone(std::string_view name)
{
    for (auto& zone : zones)
        if (zone->config.name == name)
            return zone.get();
    return nullptr;
}

GameServer::User* GameServer::findUser(std::int32_t userId)
{
    auto found = users.find(userId);
    return found == users.end() ? nullptr : &found->second;
}

Room* GameServer::findRoom(std::int32_t roomId)
{
    auto found = rooms.find(roomId);
    return found == rooms.end() ? nullptr : found->second.get();
}

} // namespace gameserver
