/*
 * Accepts connections, logs users into zones and keeps their sessions apart from the connections
 * that carry them. A connection starts as a `Peer` with user id 0; login or resume ties it to a
 * `User` through `attach`. When a connection drops, the user stays in its rooms until it resumes
 * or the sweep removes it. The maps of peers, users, tokens and names refer to one another, so
 * they have to change together. Handlers run on the game's io context; only password checks go to
 * `loginChecks`, and their results are posted back.
 */
#include "server/game/GameServer.h"

#include "base/Log.h"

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
    // Each byte gives two digits, high half first: 0xA7 becomes "a7", so 16 bytes make 32
    // characters.
    for (unsigned char byte : bytes) {
        token.push_back(digits[byte >> 4]);
        token.push_back(digits[byte & 15]);
    }
    return token;
}

// The elements in one of `sweepSlices` equal runs of the map's buckets.
// Each is visited once in a round of slices while the map keeps its bucket
// count; a rehash may make one wait a round more.
template <class Map, class Visit>
void visitSlice(const Map& map, std::size_t slice, Visit visit)
{
    // Multiplying before dividing spreads the remainder and lets each slice begin where the last
    // one ended. Ten buckets in four slices would give 0-1, 2-4, 5-6 and 7-9, with none missed or
    // visited twice.
    const std::size_t buckets = map.bucket_count();
    for (std::size_t bucket = buckets * slice / GameServer::sweepSlices; bucket < buckets * (slice + 1) / GameServer::sweepSlices; ++bucket)
        for (auto entry = map.begin(bucket); entry != map.end(bucket); ++entry)
            visit(entry->first, entry->second);
}

} // namespace

// The length limit counts bytes, not characters. Control characters are refused; other bytes,
// including those of UTF-8 text, pass.
bool GameServer::isValidName(std::string_view name, std::size_t maxBytes)
{
    if (name.empty() || name.size() > maxBytes)
        return false;
    // Where `char` is signed, bytes from 0x80 up would compare as negative and be refused as
    // control characters without the cast.
    return std::none_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

bool GameServer::Zone::lists(const std::string& group) const
{
    return std::find(config.listedGroups.begin(), config.listedGroups.end(), group) != config.listedGroups.end();
}

GameServer::GameServer(asio::io_context& context, ServerConfig settings, TokenVerifier& tokenVerifier)
    : io(context), config(std::move(settings)), verifier(tokenVerifier), acceptor(context), httpAcceptor(context), sweepTimer(context), acceptRetryTimer(context), httpRetryTimer(context),
      connectionThreads(context, config.connectionThreads)
{
    // Zones are held by pointer, so their addresses stay fixed; users and login checks under way
    // keep plain pointers to them.
    for (const ZoneConfig& zone : config.zones)
        zones.push_back(std::make_unique<Zone>(Zone{zone, {}, {}, {}, {}, {}}));
}

GameServer::~GameServer() { stop(); }

void GameServer::registerExtension(std::string id, std::string className, ExtensionFactory factory)
{
    // Registering an id again replaces its earlier class name and factory.
    extensions[std::move(id)] = {std::move(className), std::move(factory)};
}

// Returns an empty string on success and otherwise the reason for the failure. Every setting is
// read and every port opened before `running` is set, so no connection is accepted by a server
// that fails to start.
std::string GameServer::start()
{
    // Naming either file asks for TLS, and then both must load.
    if (!config.tlsCertificateFile.empty() || !config.tlsKeyFile.empty()) {
        auto context = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_server);
        std::error_code error;
        // With these versions ruled out, TLS 1.2 is the oldest that a client can use.
        context->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 | asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 | asio::ssl::context::no_tlsv1_1);
        context->use_certificate_chain_file(config.tlsCertificateFile, error);
        if (error)
            return "cannot read the TLS certificate " + config.tlsCertificateFile + ": " + error.message();
        context->use_private_key_file(config.tlsKeyFile, asio::ssl::context::pem, error);
        if (error)
            return "cannot read the TLS key " + config.tlsKeyFile + ": " + error.message();
        // Set only when both files have loaded, because `handleCrypto` takes a non-null context to
        // mean that encryption can be offered.
        tlsContext = std::move(context);
    }

    std::error_code error;
    asio::ip::address address = asio::ip::make_address(config.bindAddress, error);
    if (error)
        return "bad bind address " + config.bindAddress;
    // Each step runs only if the one before succeeded, so the message reports the first error. The
    // lambda shares `error` with the code around it.
    auto listen = [&](asio::ip::tcp::acceptor& listener, const asio::ip::address& on, std::uint16_t port) -> std::string {
        asio::ip::tcp::endpoint endpoint(on, port);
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
    if (std::string failed = listen(acceptor, address, config.port); !failed.empty())
        return failed;
    // Read back from the socket because a configured port of 0 lets the system choose one.
    boundPort = acceptor.local_endpoint().port();
    if (config.httpPort) {
        asio::ip::address httpAddress = asio::ip::make_address(config.httpBindAddress, error);
        if (error)
            return "bad HTTP address " + config.httpBindAddress;
        if (std::string failed = listen(httpAcceptor, httpAddress, *config.httpPort); !failed.empty())
            return failed;
        boundHttpPort = httpAcceptor.local_endpoint().port();
    }
    running = true;
    accept();
    if (config.httpPort)
        acceptHttp();
    scheduleSweep();
    base::Log::write("game server: listening on port ", boundPort, tlsContext ? " (TLS upgrade available)" : "");
    if (config.httpPort)
        base::Log::write("game server: tunnel at ", net::tunnelPath, " on HTTP port ", boundHttpPort,
                           config.backendPort ? ", other requests to the backend on port " + std::to_string(config.backendPort) : std::string());
    return {};
}

// Ends all sessions and empties the maps. It does nothing unless the server is running, so the
// destructor may follow an explicit stop.
void GameServer::stop()
{
    if (!running)
        return;
    // Cleared first, so that accept, retry and sweep handlers that still run return before they
    // touch the emptied state.
    running = false;
    std::error_code ignored;
    acceptor.close(ignored);
    httpAcceptor.close(ignored);
    sweepTimer.cancel();
    acceptRetryTimer.cancel();
    httpRetryTimer.cancel();
    for (auto& [raw, peer] : peers)
        peer.connection->close();
    peers.clear();
    // Checks under way finish (their answers find no connection).
    loginChecks.join();
    rooms.clear();
    users.clear();
    connectionThreads.stop();
    {
        // Sockets go before the threads' contexts that they belong to.
        std::lock_guard lock(arrivalsMutex);
        arrivals.clear();
    }
    usersByToken.clear();
    // Only the state of sessions and rooms goes; each zone keeps its configuration and its banned
    // names.
    for (auto& zone : zones) {
        zone->usersByName.clear();
        zone->listedRooms.clear();
        zone->roomNames.clear();
        zone->listeners.clear();
    }
    roomZones.clear();
}

// Keeps one accept pending at a time; each handler has to ask for the next, or the port goes
// quiet.
void GameServer::accept()
{
    acceptor.async_accept([this](const std::error_code& error, asio::ip::tcp::socket socket) {
        if (!running)
            return;
        if (error) {
            // Out of descriptors, usually: wait a little rather than spin.
            base::Log::write("game server: accept failed: ", error.message());
            // The return below leaves the next accept to this timer alone, so that two are never
            // pending at once.
            acceptRetryTimer.expires_after(std::chrono::milliseconds(100));
            acceptRetryTimer.async_wait([this](const std::error_code& waitError) {
                if (!waitError && running)
                    accept();
            });
            return;
        }
        // The slot is taken while the socket still holds its descriptor, before it moves to a
        // connection thread. A refused address does not stop the loop: the next accept follows
        // either way.
        if (AddressSlots::Slot slot = takeSlot(socket))
            adopt(std::make_shared<net::FrameConnection>(connectionThreads.adopt(std::move(socket)), config.frameLimits), std::move(slot));
        accept();
    });
}

// Returns an empty slot, with the socket closed, when the address is at its limit or the client
// has already gone and its address cannot be read.
AddressSlots::Slot GameServer::takeSlot(asio::ip::tcp::socket& socket)
{
    std::error_code error;
    const asio::ip::tcp::endpoint remote = socket.remote_endpoint(error);
    AddressSlots::Slot slot = error ? nullptr : addressSlots.take(remote.address());
    if (!slot)
        socket.close(error);
    return slot;
}

void GameServer::adopt(std::shared_ptr<net::FrameConnection> frames, AddressSlots::Slot slot)
{
    frames->shareUnsentBudget(unsentBudget);
    auto link = std::make_shared<PeerLink>(std::move(frames), io);
    // The entry must exist before `start`, since `handleMessage` drops messages from links it does
    // not find. The map is keyed by the raw pointer, and the shared pointer in the value keeps
    // that key valid. User id 0 marks a connection that has not logged in.
    peers[link.get()] = Peer{link, 0, Clock::now(), std::move(slot)};
    link->start([this](PeerLink& connection, net::ParamObject message) { handleMessage(connection, std::move(message)); },
                [this](PeerLink& connection, std::string_view reason) { handleClose(connection, reason); });
}

void GameServer::scheduleSweep()
{
    // One slice at each tick takes the sweep through all slices once per `sweepInterval`: with 10
    // slices, an interval of 30 s would mean a tick every 3 s.
    sweepTimer.expires_after(config.sweepInterval / sweepSlices);
    sweepTimer.async_wait([this](const std::error_code& error) {
        if (error || !running)
            return;
        sweep();
        scheduleSweep();
    });
}

// Looks at one slice of the users and of the peers, and removes what has been quiet for too long.
// Spreading the work keeps a large server from stalling the game thread in one go.
void GameServer::sweep()
{
    const Clock::time_point now = Clock::now();
    const std::size_t slice = nextSweepSlice;
    nextSweepSlice = (nextSweepSlice + 1) % sweepSlices;
    // Ids are collected first and removed afterwards, because `removeUser` erases from the map
    // being walked.
    std::vector<std::int32_t> idle;
    std::vector<std::int32_t> gone;
    visitSlice(users, slice, [&](std::int32_t id, const User& user) {
        // A connected user is judged by its last message, a dropped one by how long it has been
        // away. Both must exceed their limit, so reaching it exactly is not enough.
        if (user.connection && now - user.lastActivity > config.idleTimeout)
            idle.push_back(id);
        else if (!user.connection && now - user.droppedAt > config.resumeWindow)
            gone.push_back(id);
    });
    for (std::int32_t id : idle)
        removeUser(id, protocol::reasonIdle);
    for (std::int32_t id : gone)
        removeUser(id, protocol::reasonUnknown);

    // Gathered only after the users above are removed: that can erase peers, and an earlier list
    // could hold pointers to links already gone. Logged-in peers are left out here, as their
    // user's entry covers them.
    std::vector<PeerLink*> silent;
    visitSlice(peers, slice, [&](PeerLink* raw, const Peer& peer) {
        if (peer.userId == 0 && now - peer.lastActivity > config.idleTimeout)
            silent.push_back(raw);
    });
    for (PeerLink* raw : silent) {
        net::ParamObject lost = protocol::message(protocol::connectionLost);
        lost.PutUtfString("reason", std::string(protocol::reasonIdle));
        raw->send(lost);
        raw->closeAfterSending();
        peers.erase(raw);
    }
}

// Sorts each message by type: the steps towards a session are open to a bare connection, and
// everything else needs a logged-in user.
void GameServer::handleMessage(PeerLink& connection, net::ParamObject message)
{
    auto found = peers.find(&connection);
    // A link already taken out of `peers`, by a takeover or a removal for instance, may still
    // deliver a message; it is ignored.
    if (found == peers.end())
        return;
    Peer& peer = found->second;
    const std::string type = protocol::typeOf(message);
    // Before login only the steps towards it count as activity, so a
    // connection that never logs in still goes as idle.
    if (peer.userId != 0 || type == protocol::cryptoRequest || type == protocol::loginRequest || type == protocol::resumeRequest)
        peer.lastActivity = Clock::now();

    if (type == protocol::cryptoRequest)
        return handleCrypto(peer);
    if (type == protocol::loginRequest) {
        // True means that a check is under way and `finishLogin` will resume reading when it is
        // decided. On false the login was answered already, so reading resumes here.
        if (!handleLogin(peer, message))
            peer.connection->resumeReading();
        return;
    }
    if (type == protocol::resumeRequest)
        return handleResume(peer, message);

    User* user = findUser(peer.userId);
    if (user == nullptr) {
        peer.connection->send(protocol::errorMessage(protocol::requestError, "Log in first"));
        return;
    }
    user->lastActivity = peer.lastActivity;
    // Logout erases both `user` and `peer`, so neither may be used after this chain.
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

// Handles a connection that ended by itself. The user is kept, marked as dropped, and its rooms'
// extensions are told; only a resume window of zero or less removes it at once.
void GameServer::handleClose(PeerLink& connection, std::string_view reason)
{
    logConnectionEnded(connection.address(), reason);
    auto found = peers.find(&connection);
    // Connections that the server ended itself were erased beforehand, so their close stops here
    // and leaves the session alone.
    if (found == peers.end())
        return;
    // A copy, because the entry is erased on the next line; it also holds the link while the rest
    // runs.
    const Peer peer = found->second;
    peers.erase(found);
    User* user = findUser(peer.userId);
    // The session may have moved to a newer connection, and the end of the old one must not mark
    // it as dropped.
    if (user == nullptr || user->connection != peer.connection)
        return;
    // Without a farewell the session waits for the client to come back.
    user->connection.reset();
    user->droppedAt = Clock::now();
    if (config.resumeWindow.count() <= 0) {
        removeUser(user->id, protocol::reasonUnknown);
        return;
    }
    // The id, the name and the list of rooms are copied, so the loop does not read `user` again
    // once extension code has run.
    const UserInfo dropped{user->id, user->name, 0};
    for (std::int32_t roomId : std::vector<std::int32_t>(user->rooms))
        if (Room* room = findRoom(roomId); room && room->extension())
            containExtensionCall(*room, [&] { room->extension()->userDropped(UserInfo{dropped.id, dropped.name, seatOf(*room, dropped.id)}); });
}

// The player's seat number in the room, or 0 when the user is not a member.
std::int32_t GameServer::seatOf(const Room& room, std::int32_t userId)
{
    for (const UserInfo& member : room.members())
        if (member.id == userId)
            return member.playerId;
    return 0;
}

void GameServer::handleCrypto(Peer& peer)
{
    PeerLink& connection = *peer.connection;
    // Every refusal also resumes reading, so the client can carry on unencrypted; the accepted
    // path leaves that out and goes on to the handshake.
    auto refuse = [&connection](std::string text) {
        connection.send(protocol::errorMessage(protocol::cryptoError, std::move(text)));
        connection.resumeReading();
    };
    if (connection.isTls())
        return refuse("Encryption is already on");
    if (connection.isWebSocket())
        return refuse("Encryption is not available over the tunnel");
    if (!tlsContext)
        return refuse("Encryption is not available on this server");
    // Sent before TLS starts, as the client has to read this answer in plain form to know that it
    // may begin the handshake.
    connection.send(protocol::message(protocol::cryptoReady));
    connection.startTls(*tlsContext, [this](PeerLink& link, const std::error_code& error) {
        // A failed handshake is handled like any other lost connection.
        if (error)
            handleClose(link, "TLS handshake failed: " + error.message());
    });
}

// Makes the checks that need no storage and answers their failures at once. Returns true only when
// the password check has been handed over, and the answer then comes from `finishLogin`.
bool GameServer::handleLogin(Peer& peer, const net::ParamObject& message)
{
    if (peer.userId != 0) {
        peer.connection->send(protocol::errorMessage(protocol::loginError, "Already logged in"));
        return false;
    }
    auto zoneName = message.GetUtfString("zone");
    auto name = message.GetUtfString("user");
    auto password = message.GetUtfString("password");
    if (!zoneName || !name || !password) {
        peer.connection->send(protocol::errorMessage(protocol::loginError, "The login request lacks the zone, user or password"));
        return false;
    }
    Zone* zone = findZone(*zoneName);
    if (zone == nullptr) {
        peer.connection->send(protocol::errorMessage(protocol::loginError, "The zone \"" + *zoneName + "\" does not exist"));
        return false;
    }
    if (!isValidName(*name, config.maxUserNameBytes)) {
        peer.connection->send(protocol::errorMessage(protocol::loginError, "The user name is not valid"));
        return false;
    }
    // Refused here, a banned name costs no password check; `finishLogin` looks again for a ban
    // made in the meantime.
    if (zone->banned.contains(*name)) {
        peer.connection->send(protocol::errorMessage(protocol::loginError, "The user is banned"));
        return false;
    }
    // The check may reach the backend's storage: it runs off the game
    // thread, so that a run of logins with unknown tokens slows no room.
    asio::post(loginChecks, [this, link = std::weak_ptr(peer.connection), zone, name = *name, password = *password] {
        const bool accepted = verifier.verify(name, password);
        // The result goes back to the game's context, because `peers` and the users may be touched
        // only there.
        asio::post(io, [this, link, zone, name, accepted] {
            // Gone meanwhile: nothing to answer. A live link means a live server.
            auto connection = link.lock();
            // The link can still be alive through another owner after its entry has gone, so it is
            // looked up as well as locked.
            auto found = connection ? peers.find(connection.get()) : peers.end();
            if (found != peers.end())
                finishLogin(found->second, *zone, name, accepted);
        });
    });
    return true;
}

void GameServer::finishLogin(Peer& peer, Zone& zone, const std::string& name, bool accepted)
{
    // What came after the login is handled after this, with it decided.
    peer.connection->resumeReading();
    if (!accepted) {
        base::Log::write("game server: login refused for ", name, " from ", peer.connection->address());
        peer.connection->send(protocol::errorMessage(protocol::loginError, "The user name or session token is wrong"));
        return;
    }
    if (zone.banned.contains(name)) {
        peer.connection->send(protocol::errorMessage(protocol::loginError, "The user is banned"));
        return;
    }
    // A second login with the same name takes the session over.
    auto existing = zone.usersByName.find(name);
    // The existing user keeps its id and rooms; only its connection and token change.
    if (existing != zone.usersByName.end()) {
        attach(peer, users.at(existing->second), protocol::loginOk);
        return;
    }
    // The id is used as the key first and advanced on the next line: with 7 next, the user is
    // stored under 7, gets id 7, and 8 comes next.
    User& user = users[nextUserId];
    user.id = nextUserId++;
    user.name = name;
    user.zone = &zone;
    zone.usersByName[user.name] = user.id;
    base::Log::write("game server: ", user.name, " logged into ", zone.config.name, " from ", peer.connection->address());
    attach(peer, user, protocol::loginOk);
}

void GameServer::handleResume(Peer& peer, const net::ParamObject& message)
{
    auto token = message.GetUtfString("token");
    auto found = token ? usersByToken.find(*token) : usersByToken.end();
    // An unknown token, a missing one and a connection that is already logged in all get the same
    // answer.
    if (peer.userId != 0 || found == usersByToken.end()) {
        peer.connection->send(protocol::errorMessage(protocol::resumeError, "The session has ended"));
        return;
    }
    attach(peer, users.at(found->second), protocol::resumed);
}

// Ties a connection to a session for a new login, a takeover or a resume. Any older connection is
// sent away first; then the token is replaced and the client gets its room list and the answer.
void GameServer::attach(Peer& peer, User& user, std::string_view answerType)
{
    // Has to be read before the new connection is stored below, which would make every session
    // look connected.
    const bool wasDropped = !user.connection;
    if (user.connection) {
        net::ParamObject lost = protocol::message(protocol::connectionLost);
        lost.PutUtfString("reason", std::string(protocol::reasonKick));
        user.connection->send(lost);
        user.connection->closeAfterSending();
        // Without its entry, the old link's later close finds nothing in `handleClose` and cannot
        // mark the session as dropped.
        peers.erase(user.connection.get());
    }
    user.connection = peer.connection;
    user.lastActivity = Clock::now();
    peer.userId = user.id;
    // Each attach retires the token used so far, so a token resumes a session once; the client
    // must keep the new one from the answer.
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

    // After a takeover of a live session the extensions never heard of a drop, so they hear of no
    // return. A new user passes this test, but has no rooms to go through.
    if (!wasDropped)
        return;
    for (std::int32_t roomId : std::vector<std::int32_t>(user.rooms))
        if (Room* room = findRoom(roomId); room && room->extension())
            containExtensionCall(*room, [&] { room->extension()->userReturned(UserInfo{user.id, user.name, seatOf(*room, user.id)}); });
}

// Ends a session for good: it leaves its rooms, says goodbye on the connection and takes the user
// out of every index. An unknown id is ignored, so a removal asked for twice does no harm.
void GameServer::removeUser(std::int32_t userId, std::string_view reason)
{
    User* user = findUser(userId);
    if (user == nullptr)
        return;
    // A leaving user needs no fresh room list on its way out.
    user->zone->listeners.erase(userId);
    user->leaving = true;
    // Walks a copy, as leaving a room may change the user's own list.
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
    base::Log::write("game server: ", user->name, " left ", user->zone->config.name, " (", reason, ")");
    // The indexes are cleared while the user still exists, because their keys are read from it;
    // the user itself goes last, after which `user` points to nothing.
    usersByToken.erase(user->resumeToken);
    user->zone->usersByName.erase(user->name);
    user->zone->listeners.erase(userId);
    users.erase(userId);
}

void GameServer::scheduleRemoval(std::int32_t userId, std::string_view reason)
{
    // Posted rather than run at once, so that the caller finishes with the user before it
    // disappears. The reason is copied because the view may not outlive the call.
    asio::post(io, [this, userId, reason = std::string(reason)] {
        if (running)
            removeUser(userId, reason);
    });
}

// Returns false when the zone does not exist or nobody of that name has a session in it; a dropped
// user still waiting to resume counts as present.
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
    // Recorded before the removal, so the user cannot log straight back in. A name with no session
    // is banned all the same.
    zone->banned.emplace(userName);
    auto found = zone->usersByName.find(std::string(userName));
    if (found != zone->usersByName.end())
        removeUser(found->second, protocol::reasonBan);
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

// False both for an unknown user and for one that dropped and may still resume.
bool GameServer::isUserConnected(std::int32_t userId)
{
    User* user = findUser(userId);
    return user != nullptr && user->connection != nullptr;
}

// Null for a room that no longer exists; callers that go through stored room ids rely on this to
// skip such rooms.
Room* GameServer::findRoom(std::int32_t roomId)
{
    auto found = rooms.find(roomId);
    return found == rooms.end() ? nullptr : found->second.get();
}

} // namespace gameserver
