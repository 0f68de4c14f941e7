// Connection life of the client: opening directly or through the tunnel,
// encryption, retry and resume, and turning server messages into events.
#include "net/ClientNetwork.h"

#include "base/Log.h"

namespace net {

namespace {

// The most requests kept while reconnecting. The 257th is logged and dropped by send(), so the
// oldest ones survive.
constexpr std::size_t maxBacklog = 256;

Event event(EventKind kind) { return Event{kind, {}, std::nullopt, std::nullopt, {}, {}}; }

// For the events that carry a "success" flag; withError() serves those that only carry a text.
Event failure(EventKind kind, std::string_view text)
{
    Event result = event(kind);
    result.params.PutBool("success", false);
    result.params.PutUtfString("errorMessage", std::string(text));
    return result;
}

// A server message without "errorMessage" still raises its event, with an empty text.
Event withError(EventKind kind, const ParamObject& message)
{
    Event result = event(kind);
    result.params.PutUtfString("errorMessage", message.GetUtfString("errorMessage").value_or(""));
    return result;
}

// A missing key and a list that cannot be read both give an empty vector, so callers need no error
// path.
std::vector<RoomInfo> roomsIn(const ParamObject& message, std::string_view key)
{
    return protocol::roomListFromParamObject(message.GetParamObject(key).value_or(ParamObject{})).value_or(std::vector<RoomInfo>{});
}

} // namespace

// The work guard keeps io.run() from returning while nothing is pending, so the thread lives until
// the destructor. The thread starts at the end of the body, not in the initialiser list: members
// declared after it, such as the connection, the mutex and the event queue, must exist before it
// runs, and the TLS context must be set up.
Client::Network::Network(ClientConfig settings)
    : config(std::move(settings)), work(asio::make_work_guard(io)), tlsContext(asio::ssl::context::tls_client), resolver(io), retryTimer(io)
{
    if (config.tlsVerifyPeer) {
        std::error_code error;
        tlsContext.set_verify_mode(asio::ssl::verify_peer);
        if (config.tlsCaFile.empty())
            tlsContext.set_default_verify_paths(error);
        else
            tlsContext.load_verify_file(config.tlsCaFile, error);
        // Only logged: plain connections still work without a trust store. Peer verification stays
        // on, so a TLS handshake that needs the missing certificates fails later.
        if (error)
            base::Log::write("net client: cannot load the TLS trust store: ", error.message());
    }
    thread = std::thread([this] { io.run(); });
}

// The teardown is posted because the connection and its state belong to the network thread. No
// ConnectionLost is raised, since neither close() nor this path goes through end().
Client::Network::~Network()
{
    asio::post(io, [this] {
        retryTimer.cancel();
        resolver.cancel();
        if (connection)
            connection->close();
        connection.reset();
        work.reset();
        // A connect or a tunnel handshake still waiting on a silent peer
        // must not hold the owner here; its handlers are dropped unrun.
        io.stop();
    });
    // Handlers capture this, so the thread must be finished before any member is destroyed.
    thread.join();
}

// Called from the owner's thread. Swapping keeps the lock short, and the events come out in the
// order push() added them.
std::vector<Event> Client::Network::take()
{
    std::lock_guard lock(mutex);
    std::vector<Event> taken;
    taken.swap(events);
    return taken;
}

// Ignored unless idle, so a second call cannot disturb an attempt, an open connection or a retry.
// Each new connect starts at the game port again, even if the last one ended up in the tunnel.
void Client::Network::connect()
{
    if (phase != Phase::Idle)
        return;
    phase = Phase::Connecting;
    viaTunnel = false;
    connectAttempt();
}

// Runs open() at most twice. If port 9933 fails and the fallback is on with httpPort 8080,
// viaTunnel is set and the second try goes to 8080; should that fail too, viaTunnel is already
// true, so the failure is reported. A failed first connect raises Connection with "success" false,
// not ConnectionLost, and leaves the client idle for another Connect.
void Client::Network::connectAttempt()
{
    open([this](bool success, const std::string& error) {
        if (!success && !viaTunnel && config.useTunnelFallback && config.httpPort != 0) {
            base::Log::write("net client: ", error, "; trying the tunnel");
            viaTunnel = true;
            return connectAttempt();
        }
        if (!success) {
            phase = Phase::Idle;
            push(failure(EventKind::Connection, error));
            return;
        }
        phase = Phase::Open;
        Event connected = event(EventKind::Connection);
        connected.params.PutBool("success", true);
        push(std::move(connected));
    });
}

// What happens depends on the phase: an open connection takes the message at once, a reconnecting
// client keeps it until the session is resumed, and otherwise it is logged and dropped without an
// event. While an encryption request is being answered the phase is still Open, and the message
// waits in the connection's own queue.
void Client::Network::send(ParamObject message)
{
    if (phase == Phase::Open && connection) {
        debug("sent ", message);
        connection->send(message);
    } else if (phase == Phase::Retrying && backlog.size() < maxBacklog) {
        backlog.push_back(std::move(message));
    } else {
        base::Log::write("net client: not connected; request \"", protocol::typeOf(message), "\" dropped");
    }
}

// The outcome comes back as a CryptoInit event in each case handled here, also when there is no
// connection to encrypt.
void Client::Network::initCrypto()
{
    if (phase != Phase::Open || !connection) {
        push(failure(EventKind::CryptoInit, "Not connected"));
        return;
    }
    // A tunnel inside TLS is encrypted already.
    if (connection->isTls()) {
        // Cleared so that tlsEnded() reports CryptoInit instead of sending a resume request.
        tlsForResume = false;
        return tlsEnded({});
    }
    requestTls(false);
}

// An open connection gets the logout through before it closes; one that is not open yet is closed
// at once. With only a connect under way there is no connection here, and end() closes the socket
// being opened.
void Client::Network::disconnect()
{
    if (phase == Phase::Idle)
        return;
    if (connection && phase == Phase::Open) {
        connection->send(protocol::message(protocol::logoutRequest));
        // end() drops our reference right after this. The connection lives on through its pending
        // handlers until the logout is written, and whatever it still receives is ignored because
        // it is no longer the current one.
        connection->closeAfterSending();
    } else if (connection) {
        connection->close();
    }
    end(protocol::reasonManual);
}

void Client::Network::kill()
{
    if (phase == Phase::Idle)
        return;
    if (connection)
        connection->close();
    end(protocol::reasonUnknown);
}

void Client::Network::debug(std::string_view what, const ParamObject& message)
{
    if (config.debug)
        base::Log::write("net client: ", what, "\"", protocol::typeOf(message), "\"");
}

void Client::Network::push(Event raised)
{
    std::lock_guard lock(mutex);
    events.push_back(std::move(raised));
}

// Each call takes a new number, and the handlers compare it with `attempts`. Cancelling cannot
// recall a handler that is already queued, so a later open() or an end() raises the counter and
// the old handler returns without calling `done`.
void Client::Network::open(Opened done)
{
    const std::uint64_t attempt = ++attempts;
    const std::uint16_t port = viaTunnel ? config.httpPort : config.port;
    resolver.async_resolve(config.host, std::to_string(port), [this, attempt, done, port](const std::error_code& error, asio::ip::tcp::resolver::results_type results) {
        if (attempt != attempts)
            return;
        if (error) {
            done(false, "Cannot resolve " + config.host + ": " + error.message());
            return;
        }
        // Shared, because both the connect handler and abandonOpening need the socket, and either
        // may outlive the other.
        auto socket = std::make_shared<asio::ip::tcp::socket>(io);
        abandonOpening = [socket] {
            std::error_code ignored;
            socket->close(ignored);
        };
        asio::async_connect(*socket, results, [this, attempt, done, socket, port](const std::error_code& connectError, const asio::ip::tcp::endpoint&) {
            if (attempt != attempts)
                return;
            if (connectError) {
                done(false, "Cannot connect to " + config.host + ":" + std::to_string(port) + ": " + connectError.message());
                return;
            }
            if (viaTunnel)
                upgradeToTunnel(attempt, std::move(*socket), done);
            else
                serve(std::make_shared<FrameConnection>(std::move(*socket), config.limits), done);
        });
    });
}

// Optionally does TLS first, then sends the HTTP upgrade request and reads the response head. On
// success the stream moves into a FrameConnection that wraps its frames in WebSocket ones. Every
// handler checks the attempt number first, as in open().
void Client::Network::upgradeToTunnel(std::uint64_t attempt, asio::ip::tcp::socket socket, Opened done)
{
    // Holds everything the asynchronous steps point into. The handlers share it, so the request
    // and the buffer stay valid between steps.
    struct Handshake {
        explicit Handshake(asio::ip::tcp::socket connected) : stream(std::move(connected)), buffer(maxHandshakeBytes) {}
        SocketStream stream;
        asio::streambuf buffer;
        std::string key = webSocketKey();
        std::string request;
    };
    auto handshake = std::make_shared<Handshake>(std::move(socket));
    // The socket has moved into the handshake's stream, so the closer set in open() no longer
    // reaches it and must be replaced.
    abandonOpening = [handshake] {
        std::error_code ignored;
        handshake->stream.socket->close(ignored);
    };
    handshake->request = webSocketRequest(config.host, tunnelPath, handshake->key);
    // Kept as a callable because it runs either at once or after the TLS handshake.
    auto upgrade = [this, attempt, done, handshake] {
        handshake->stream.with([&](auto& layer) {
            asio::async_write(layer, asio::buffer(handshake->request), [this, attempt, done, handshake](const std::error_code& writeError, std::size_t) {
                if (attempt != attempts)
                    return;
                if (writeError) {
                    done(false, "The tunnel failed: " + writeError.message());
                    return;
                }
                handshake->stream.with([&](auto& reader) {
                    asio::async_read_until(reader, handshake->buffer, "\r\n\r\n", [this, attempt, done, handshake](const std::error_code& readError, std::size_t headSize) {
                        if (attempt != attempts)
                            return;
                        // The read may bring more than the response head. With 140 bytes read and
                        // a head of 129, the last 11 are already WebSocket data; they go to
                        // useWebSocket() below, or the first frames would be lost.
                        std::string bytes(asio::buffers_begin(handshake->buffer.data()), asio::buffers_end(handshake->buffer.data()));
                        if (readError || !webSocketResponseAccepts(std::string_view(bytes).substr(0, headSize), handshake->key)) {
                            done(false, "The tunnel refused the connection");
                            return;
                        }
                        auto tunnelled = std::make_shared<FrameConnection>(std::move(handshake->stream), config.limits);
                        tunnelled->useWebSocket(true, bytes.substr(headSize));
                        serve(std::move(tunnelled), done);
                    });
                });
            });
        });
    };
    if (!config.httpTls)
        return upgrade();
    // TLS must be in place before the request is written, since the port expects HTTPS. The
    // configured host is the name given to the handshake.
    handshake->stream.startTls(tlsContext, config.host);
    handshake->stream.tls->async_handshake(asio::ssl::stream_base::client, [this, attempt, done, upgrade](const std::error_code& error) {
        if (attempt != attempts)
            return;
        if (error) {
            done(false, "The tunnel's TLS handshake failed: " + error.message());
            return;
        }
        upgrade();
    });
}

// Makes the opened connection the current one. From here the connection closes its own socket, so
// abandonOpening is dropped.
void Client::Network::serve(std::shared_ptr<FrameConnection> opened, const Opened& done)
{
    abandonOpening = nullptr;
    connection = std::move(opened);
    // A list cut off by a broken connection must not be joined to the chunks of a new one.
    listBeingRead.clear();
    // The handlers compare this pointer and never follow it. A callback from a connection that was
    // since replaced or dropped is thereby ignored, and capturing it does not make the connection
    // own itself.
    FrameConnection* raw = connection.get();
    connection->start([this, raw](ParamObject message) { if (raw == connection.get()) receive(std::move(message)); },
                      [this, raw](std::string_view reason) { if (raw == connection.get()) closed(reason); });
    done(true, {});
}

// The order matters: holdWrites() lets through only what is queued when it is called. The request
// must be among that to go out in plain; everything sent later waits for the server's answer.
void Client::Network::requestTls(bool forResume)
{
    tlsForResume = forResume;
    connection->send(protocol::message(protocol::cryptoRequest));
    connection->holdWrites();
}

// Dispatches on the message type. Missing fields become empty or default values, but an event that
// makes no sense without its room or user is not raised when that cannot be read.
void Client::Network::receive(ParamObject message)
{
    debug("received ", message);
    const std::string type = protocol::typeOf(message);
    if (type == protocol::cryptoReady) {
        FrameConnection* raw = connection.get();
        // Called from inside the connection's message handler; when this returns, the connection
        // sees the upgrade and stops reading plain frames. The pointer check drops the result if
        // the connection was replaced during the handshake.
        connection->startTls(tlsContext, asio::ssl::stream_base::client, [this, raw](const std::error_code& error) {
            if (raw != connection.get())
                return;
            tlsEnded(error);
        }, config.host);
    } else if (type == protocol::cryptoError) {
        // The frames held since the request would otherwise wait for ever, as no handshake is
        // coming. An encrypted session does not resume without encryption: it closes this
        // connection and tries again.
        connection->releaseWrites();
        if (tlsForResume)
            return retryOrEnd();
        push(failure(EventKind::CryptoInit, message.GetUtfString("errorMessage").value_or("")));
    } else if (type == protocol::loginOk) {
        // Having a token is what lets closed() retry instead of ending the session.
        resumeToken = message.GetUtfString("token").value_or("");
        Event login = event(EventKind::Login);
        login.user = protocol::userFromParamObject(message.GetParamObject("user").value_or(ParamObject{}));
        login.params.PutUtfString("zone", message.GetUtfString("zone").value_or(""));
        login.joined = roomsIn(message, "joined");
        push(std::move(login));
    } else if (type == protocol::loginError) {
        push(withError(EventKind::LoginError, message));
    } else if (type == protocol::resumed) {
        // The server may hand out a new token with each resume; the next reconnection must use
        // that one.
        resumeToken = message.GetUtfString("token").value_or("");
        // Must come before the backlog is sent. While the phase is Retrying, send() would put each
        // message back in the backlog and the loop below would not end.
        phase = Phase::Open;
        Event resumedEvent = event(EventKind::ConnectionResume);
        resumedEvent.user = protocol::userFromParamObject(message.GetParamObject("user").value_or(ParamObject{}));
        resumedEvent.joined = roomsIn(message, "joined");
        push(std::move(resumedEvent));
        while (!backlog.empty()) {
            send(std::move(backlog.front()));
            backlog.pop_front();
        }
    } else if (type == protocol::resumeError) {
        // The session cannot be resumed, so further tries are pointless. close() does not call the
        // close handler, so end() has to be called here.
        connection->close();
        end(protocol::reasonUnknown);
    } else if (type == protocol::roomJoined) {
        Event joined = event(EventKind::RoomJoin);
        joined.room = protocol::roomFromParamObject(message.GetParamObject("room").value_or(ParamObject{}));
        joined.params.PutInt("playerId", message.GetInt("playerId").value_or(0));
        if (joined.room)
            push(std::move(joined));
    } else if (type == protocol::roomJoinError) {
        push(withError(EventKind::RoomJoinError, message));
    } else if (type == protocol::roomCreateError) {
        push(withError(EventKind::RoomCreationError, message));
    } else if (type == protocol::requestError) {
        push(withError(EventKind::RequestError, message));
    } else if (type == protocol::roomList) {
        // Chunks are gathered until one is marked last; a chunk without the mark counts as last.
        // Chunks of 50, 50 and 20 rooms thus raise one RoomListUpdate with 120.
        std::vector<RoomInfo> chunk = roomsIn(message, "rooms");
        listBeingRead.insert(listBeingRead.end(), chunk.begin(), chunk.end());
        if (message.GetBool("last").value_or(true)) {
            Event list = event(EventKind::RoomListUpdate);
            list.rooms = std::move(listBeingRead);
            // A moved-from vector has no specified content, so it is emptied for the next list.
            listBeingRead.clear();
            push(std::move(list));
        }
    } else if (type == protocol::roomAdded) {
        Event added = event(EventKind::RoomAdd);
        added.room = protocol::roomFromParamObject(message.GetParamObject("room").value_or(ParamObject{}));
        if (added.room)
            push(std::move(added));
    } else if (type == protocol::roomRemoved || type == protocol::roomUpdated) {
        // Both messages have the same shape. Only the id and the counts are passed on here; the
        // event's room stays unset.
        Event changed = event(type == protocol::roomRemoved ? EventKind::RoomRemove : EventKind::UserCountChange);
        changed.params.PutInt("roomId", message.GetInt("id").value_or(0));
        changed.params.PutInt("userCount", message.GetInt("userCount").value_or(0));
        changed.params.PutInt("spectatorCount", message.GetInt("spectatorCount").value_or(0));
        push(std::move(changed));
    } else if (type == protocol::userEntered || type == protocol::userLeft) {
        Event userEvent = event(type == protocol::userEntered ? EventKind::UserEnterRoom : EventKind::UserExitRoom);
        userEvent.user = protocol::userFromParamObject(message.GetParamObject("user").value_or(ParamObject{}));
        userEvent.params.PutInt("roomId", message.GetInt("roomId").value_or(0));
        if (userEvent.user)
            push(std::move(userEvent));
    } else if (type == protocol::objectMessage) {
        Event object = event(EventKind::ObjectMessage);
        object.user = protocol::userFromParamObject(message.GetParamObject("sender").value_or(ParamObject{}));
        object.params.PutInt("roomId", message.GetInt("roomId").value_or(0));
        object.params.PutParamObject("message", message.GetParamObject("params").value_or(ParamObject{}));
        push(std::move(object));
    } else if (type == protocol::extensionResponse) {
        Event response = event(EventKind::ExtensionResponse);
        response.params.PutUtfString("cmd", message.GetUtfString("cmd").value_or(""));
        response.params.PutParamObject("params", message.GetParamObject("params").value_or(ParamObject{}));
        // A response outside any room carries noRoom rather than 0.
        response.params.PutInt("roomId", message.GetInt("roomId").value_or(protocol::noRoom));
        push(std::move(response));
    } else if (type == protocol::connectionLost) {
        // Only remembered. The event is raised when the connection closes, where a known reason
        // also rules out a retry.
        serverReason = message.GetUtfString("reason").value_or(std::string(protocol::reasonUnknown));
    } else {
        base::Log::write("net client: unknown message \"", type, "\" ignored");
    }
}

// Reached after a handshake, or straight from initCrypto() when the tunnel already runs in TLS. On
// failure the connection has closed itself without calling its close handler, so the session must
// be ended or retried from here.
void Client::Network::tlsEnded(const std::error_code& error)
{
    if (error) {
        base::Log::write("net client: TLS handshake failed: ", error.message());
        if (tlsForResume)
            return retryOrEnd();
        push(failure(EventKind::CryptoInit, "TLS handshake failed: " + error.message()));
        end(protocol::reasonUnknown);
        return;
    }
    // Stays set across reconnections until end(), so that retry() knows to encrypt before it
    // resumes.
    encrypted = true;
    if (tlsForResume) {
        sendResume();
        return;
    }
    Event done = event(EventKind::CryptoInit);
    done.params.PutBool("success", true);
    done.params.PutUtfString("errorMessage", "");
    push(std::move(done));
}

// Decides between ending and retrying. A reason announced by the server comes first, so a kicked
// client does not reconnect. Next, an open session with a token starts retrying, and one already
// retrying uses up another try. A connection that never logged in has nothing to resume and ends.
void Client::Network::closed(std::string_view reason)
{
    base::Log::write("net client: connection ended: ", reason);
    if (!serverReason.empty()) {
        // Copied because end() clears serverReason before it reads its argument.
        std::string told = serverReason;
        end(told);
    } else if (phase == Phase::Open && !resumeToken.empty()) {
        phase = Phase::Retrying;
        // Set once per break. Failed tries do not move it, so the whole effort is bounded by
        // retryWindow.
        retryDeadline = std::chrono::steady_clock::now() + config.retryWindow;
        push(event(EventKind::ConnectionRetry));
        retry(std::chrono::milliseconds(0));
    } else if (phase == Phase::Retrying) {
        retryOrEnd();
    } else {
        end(protocol::reasonUnknown);
    }
}

// Dropping the old connection first makes its late callbacks harmless. The wait then leads to
// open(), which uses the tunnel again if the client had fallen back to it.
void Client::Network::retry(std::chrono::milliseconds delay)
{
    connection.reset();
    retryTimer.expires_after(delay);
    retryTimer.async_wait([this](const std::error_code& error) {
        // The timer may have fired just before it was cancelled; the phase then shows that the
        // retry is no longer wanted.
        if (error || phase != Phase::Retrying)
            return;
        open([this](bool success, const std::string& message) {
            if (!success) {
                base::Log::write("net client: reconnecting failed: ", message);
                return retryOrEnd();
            }
            // An encrypted session encrypts the new connection first, so the token is not sent in
            // plain. tlsEnded() then sends the resume.
            if (encrypted && !connection->isTls())
                requestTls(true);
            else
                sendResume();
        });
    });
}

// Tries again only if the next try would start inside the window. With 10 s and 500 ms, a failure
// 9.4 s after the break gives 9.9 s and one more try; a failure at 9.6 s gives 10.1 s and ends the
// session.
void Client::Network::retryOrEnd()
{
    if (connection)
        connection->close();
    if (std::chrono::steady_clock::now() + config.retryInterval < retryDeadline)
        retry(config.retryInterval);
    else
        end(protocol::reasonUnknown);
}

// Goes to the connection directly: the phase is still Retrying, so the client's own send() would
// put the request in the backlog.
void Client::Network::sendResume()
{
    ParamObject resume = protocol::message(protocol::resumeRequest);
    resume.PutUtfString("token", resumeToken);
    connection->send(resume);
}

// Does not close a live connection, only lets go of it; callers close it first or leave it to
// close after sending. Raising the counter makes handlers that are already queued return early.
void Client::Network::end(std::string_view reason)
{
    ++attempts;
    resolver.cancel();
    // A connect or handshake under way would keep its socket until the
    // peer answered.
    if (abandonOpening)
        std::exchange(abandonOpening, nullptr)();
    retryTimer.cancel();
    connection.reset();
    phase = Phase::Idle;
    listBeingRead.clear();
    // Without this a later connect would look resumable before it had logged in.
    resumeToken.clear();
    serverReason.clear();
    encrypted = false;
    backlog.clear();
    Event lost = event(EventKind::ConnectionLost);
    lost.params.PutUtfString("reason", std::string(reason));
    push(std::move(lost));
}

} // namespace net
