/*
 * Runs a live game server on its own thread while the test thread drives clients against it.
 * Server state, room callbacks and journal lines belong to the server's loop, so the destructor
 * posts its shutdown there and joins afterwards. A client is pumped by whoever waits on it:
 * listeners append events to a list, and each wait marks one as taken. Tests that need a broken
 * connection route the client through the relay, whose sockets are likewise touched only on the
 * relay's own loop once it runs.
 */
#include "LoopbackServer.h"

#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <stdexcept>

namespace gameserver::testing {

namespace {

// Reached only when something fails to happen: the waits poll about every millisecond and return
// as soon as they succeed.
constexpr auto waitBound = std::chrono::seconds(20);

// Writes down what the server tells it, and acts on a few commands.
class JournalExtension final : public RoomExtension {
public:
    JournalExtension(RoomContext& context, ExtensionJournal& journal) : room(context), lines(journal.lines) {}

    void handleRequest(const std::string& command, const UserInfo& sender, const ParamObject& params) override
    {
        // Written before the command is acted on, so a request that throws still leaves its line,
        // such as "request bob throw seat 2".
        lines.push_back("request " + sender.name + " " + command + " seat " + std::to_string(sender.playerId));
        if (command == "kickMe")
            room.kick(sender.id);
        else if (command == "timer")
            room.startTimer(std::chrono::milliseconds(params.GetInt("ms").value_or(10)), [this] { room.sendToRoom("tick", {}); });
        else if (command == "cancelledTimer")
            room.cancelTimer(room.startTimer(std::chrono::milliseconds(10), [this] { room.sendToRoom("tick", {}); }));
        else if (command == "cancelDueTimer") {
            // Both are due together: the second's run is already on its way
            // when the first cancels it.
            auto second = std::make_shared<RoomContext::TimerId>();
            // The second timer's id does not exist yet when this lambda is made, so both share a
            // holder that is filled in below. A cancel that works gives one tick; one that misses
            // the queued run gives two.
            room.startTimer(std::chrono::milliseconds(0), [this, second] {
                room.cancelTimer(*second);
                room.sendToRoom("tick", {});
            });
            *second = room.startTimer(std::chrono::milliseconds(0), [this] { room.sendToRoom("tick", {}); });
        }
        else if (command == "lock")
            room.setLocked(params.GetBool("on").value_or(true));
        else if (command == "hide")
            room.setHidden(params.GetBool("on").value_or(true));
        else if (command == "hold")
            held[params.GetUtfString("name").value_or("")] = params.GetInt("seat").value_or(0);
        else if (command == "close")
            room.close();
        else if (command == "throw")
            throw std::runtime_error("a fault in a request");
        else if (command == "throwLater")
            room.startTimer(std::chrono::milliseconds(5), [] { throw std::runtime_error("a fault in a timer"); });
    }
    Admission admit(const UserInfo& user) override
    {
        // A held seat is looked up before the name rule, so even a "stranger" with a held seat
        // gets in. The entry is not erased, so it applies again on a later join.
        if (auto seat = held.find(user.name); seat != held.end())
            return Admission::onSeat(seat->second);
        if (user.name.starts_with("stranger"))
            return Admission::refuse("Strangers stay out");
        return Admission::asUsual();
    }
    void userJoined(const UserInfo& user) override { lines.push_back("joined " + user.name); }
    void userLeft(const UserInfo& user) override { lines.push_back("left " + user.name); }
    void userDropped(const UserInfo& user) override
    {
        lines.push_back("dropped " + user.name);
        // Asks the room during the callback itself, so the journal shows which connection state an
        // extension sees at that moment.
        lines.push_back(user.name + (room.isConnected(user.id) ? " is connected" : " is away"));
    }
    void userReturned(const UserInfo& user) override
    {
        lines.push_back("returned " + user.name);
        lines.push_back(user.name + (room.isConnected(user.id) ? " is connected" : " is away"));
    }

private:
    RoomContext& room;
    std::vector<std::string>& lines;
    std::map<std::string, std::int32_t> held;
};

} // namespace

// Port 0 lets the system pick a free port, so servers running side by side do not collide; the
// real number is read back after start.
ServerConfig LoopbackServer::testConfig()
{
    ServerConfig config;
    config.port = 0;
    config.bindAddress = "127.0.0.1";
    config.sweepInterval = std::chrono::milliseconds(20);
    return config;
}

// Everything up to the thread's start runs on the constructing thread, so registration and start
// need no locking. The work guard keeps io.run() from returning while the server is idle.
LoopbackServer::LoopbackServer(ServerConfig config, const std::function<void(GameServer&)>& registerMore) : work(asio::make_work_guard(io))
{
    server = std::make_unique<GameServer>(io, std::move(config), tokens);
    server->registerExtension(std::string(EchoExtension::id), std::string(EchoExtension::className),
                              [](RoomContext& room) { return std::make_unique<EchoExtension>(room); });
    // The journal lives in this object and is declared before the server, so it outlasts each room
    // that writes to it.
    server->registerExtension("Journal", "Journal", [this](RoomContext& room) { return std::make_unique<JournalExtension>(room, extensionJournal); });
    // The factory throws, which lets a test see what happens to a room whose extension cannot be
    // created.
    server->registerExtension("Broken", "Broken", [](RoomContext&) -> std::unique_ptr<RoomExtension> { throw std::runtime_error("cannot start"); });
    if (registerMore)
        registerMore(*server);
    std::string error = server->start();
    EXPECT_EQ(error, "");
    boundPort = server->port();
    thread = std::thread([this] { io.run(); });
}

LoopbackServer::~LoopbackServer()
{
    // Stopping waits for token checks under way; none may stay held.
    tokens.release();
    // Stopping on the loop thread keeps it from racing with handlers. Dropping the guard then lets
    // io.run() return once the remaining handlers are done, and only after the join are the
    // members destroyed.
    asio::post(io, [this] {
        server->stop();
        work.reset();
    });
    thread.join();
}

TestClient::TestClient()
{
    using net::EventKind;
    // Only the kinds listed here are recorded; waiting for another kind would run into the time
    // bound. The listeners capture this, so a client must stay at its address.
    for (EventKind kind : {EventKind::Connection, EventKind::ConnectionLost, EventKind::ConnectionRetry, EventKind::ConnectionResume,
                           EventKind::CryptoInit, EventKind::Login, EventKind::LoginError, EventKind::RoomJoin, EventKind::RoomJoinError,
                           EventKind::RoomCreationError, EventKind::RoomAdd, EventKind::RoomRemove, EventKind::UserCountChange,
                           EventKind::UserEnterRoom, EventKind::UserExitRoom, EventKind::ObjectMessage, EventKind::ExtensionResponse,
                           EventKind::RoomListUpdate, EventKind::RequestError, EventKind::SocketError})
        client.AddEventListener(kind, [this](const net::Event& event) {
            // The two lists grow together: consumed[i] tells whether a wait has already taken
            // events[i].
            events.push_back(event);
            consumed.push_back(false);
        });
}

// Each pass scans from the oldest event, so one that came before the call counts too, and events
// of other kinds stay for later waits. With Login, RoomJoin, Login recorded, two waits for Login
// take the first and the third. The predicate may see the same event on many passes, so it should
// have no side effects.
std::optional<net::Event> TestClient::waitFor(net::EventKind kind, std::function<bool(const net::Event&)> match)
{
    const auto deadline = std::chrono::steady_clock::now() + waitBound;
    std::size_t checked = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        client.ProcessEvents();
        for (std::size_t i = 0; i < events.size(); ++i) {
            if (consumed[i] || events[i].kind != kind || (match && !match(events[i])))
                continue;
            consumed[i] = true;
            return events[i];
        }
        checked = events.size();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ADD_FAILURE() << "event " << static_cast<int>(kind) << " did not come; " << checked << " events seen";
    return std::nullopt;
}

// The condition runs on the calling thread after each pump; one that reads server state should go
// through onServer().
bool TestClient::waitUntil(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + waitBound;
    while (std::chrono::steady_clock::now() < deadline) {
        client.ProcessEvents();
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ADD_FAILURE() << "condition not met in time";
    return false;
}

void TestClient::pumpBriefly()
{
    // Fifty rounds of 2 ms pump for at least 100 ms; an event that comes later goes unnoticed.
    for (int i = 0; i < 50; ++i) {
        client.ProcessEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Looks at the whole record, including events already taken by a wait, and does not pump, so call
// it after something that does.
bool TestClient::has(net::EventKind kind, std::function<bool(const net::Event&)> match) const
{
    return std::any_of(events.begin(), events.end(), [&](const net::Event& event) { return event.kind == kind && (!match || match(event)); });
}

// A failed connection returns false at once. A refused login is not looked for: the wait for Login
// runs out and fails the test, so tests of refusals should call client.Login themselves.
bool TestClient::logIn(std::uint16_t port, const std::string& name, const std::string& token, net::ClientConfig config)
{
    config.port = port;
    client.Connect(config);
    auto connected = waitFor(net::EventKind::Connection);
    if (!connected || !connected->params.GetBool("success").value_or(false))
        return false;
    client.Login(name, token);
    return waitFor(net::EventKind::Login).has_value();
}

void LoopbackServer::allowUsers(std::initializer_list<const char*> names)
{
    for (const char* name : names)
        tokens.allow(name, std::string("token-") + name);
}

// Only builds the token; the name must have been allowed beforehand or the verifier finds no
// matching pair.
bool LoopbackServer::logIn(TestClient& client, const std::string& name, std::uint16_t otherPort, net::ClientConfig config)
{
    return client.logIn(otherPort != 0 ? otherPort : boundPort, name, "token-" + name, config);
}

// The owner's own RoomJoin is the sign of success. A refusal shows only as its absence, so 0 comes
// after the full wait with a test failure recorded.
std::int32_t createRoom(TestClient& owner, const net::RoomSettings& settings)
{
    owner.client.CreateRoom(settings);
    auto joined = owner.waitFor(net::EventKind::RoomJoin);
    return joined ? joined->room->id : 0;
}

std::int32_t seatTogether(TestClient& owner, TestClient& guest, const net::RoomSettings& settings)
{
    const std::int32_t roomId = createRoom(owner, settings);
    if (roomId == 0)
        return 0;
    guest.client.JoinRoom(roomId);
    return guest.waitFor(net::EventKind::RoomJoin) ? roomId : 0;
}

// One relayed connection. Each direction has its own buffer because both are read at the same
// time.
struct TcpRelay::Pair : std::enable_shared_from_this<Pair> {
    explicit Pair(asio::io_context& io) : inbound(io), outbound(io) {}
    asio::ip::tcp::socket inbound;
    asio::ip::tcp::socket outbound;
    std::array<char, 8192> up{};
    std::array<char, 8192> down{};

    // Reads a chunk of up to 8192 bytes, writes all of it, then reads again, so a buffer is not
    // overwritten while being sent and bytes keep their order. The captured self keeps the sockets
    // and buffers behind the references alive while an operation is pending.
    void pipe(asio::ip::tcp::socket& from, asio::ip::tcp::socket& to, std::array<char, 8192>& buffer)
    {
        from.async_read_some(asio::buffer(buffer), [self = shared_from_this(), &from, &to, &buffer](const std::error_code& error, std::size_t size) {
            // End of stream arrives as an error too, so one side closing ends both directions.
            if (error) {
                self->close();
                return;
            }
            asio::async_write(to, asio::buffer(buffer.data(), size), [self, &from, &to, &buffer](const std::error_code& writeError, std::size_t) {
                if (writeError)
                    self->close();
                else
                    self->pipe(from, to, buffer);
            });
        });
    }
    // May run more than once, as both directions can fail; the error code overload keeps a
    // repeated close from throwing.
    void close()
    {
        std::error_code ignored;
        inbound.close(ignored);
        outbound.close(ignored);
    }
};

TcpRelay::TcpRelay(std::uint16_t target) : work(asio::make_work_guard(io)), acceptor(io, {asio::ip::make_address("127.0.0.1"), 0}), targetPort(target)
{
    listenPort = acceptor.local_endpoint().port();
    accept();
    thread = std::thread([this] { io.run(); });
}

TcpRelay::~TcpRelay()
{
    // Closing the acceptor ends the accept chain and closing the pairs ends their pipes, so
    // io.run() has nothing left once the guard is gone.
    asio::post(io, [this] {
        std::error_code ignored;
        acceptor.close(ignored);
        for (auto& pair : pairs)
            pair->close();
        work.reset();
    });
    thread.join();
}

void TcpRelay::accept()
{
    auto pair = std::make_shared<Pair>(io);
    acceptor.async_accept(pair->inbound, [this, pair](const std::error_code& error) {
        if (error)
            return;
        // Piping waits for the outbound connection; what the client sends earlier stays in its
        // socket until then.
        pair->outbound.async_connect({asio::ip::make_address("127.0.0.1"), targetPort}, [pair](const std::error_code& connectError) {
            if (connectError) {
                pair->close();
                return;
            }
            pair->pipe(pair->inbound, pair->outbound, pair->up);
            pair->pipe(pair->outbound, pair->inbound, pair->down);
        });
        // Listed while still connecting, so cut() reaches this pair too.
        pairs.push_back(pair);
        accept();
    });
}

// Waits until the loop has closed the pairs, which also keeps the captured locals alive. The
// acceptor stays open, so a client can reconnect through the same port. Calling it from the
// relay's own thread would deadlock.
void TcpRelay::cut()
{
    std::promise<void> done;
    asio::post(io, [&] {
        for (auto& pair : pairs) {
            std::error_code ignored;
            // A reset rather than a clean close: nothing more is delivered.
            pair->inbound.set_option(asio::socket_base::linger(true, 0), ignored);
            pair->outbound.set_option(asio::socket_base::linger(true, 0), ignored);
            pair->close();
        }
        pairs.clear();
        done.set_value();
    });
    done.get_future().wait();
}

// Existing pairs stay up. To make a drop final, call this before cut(), or the client may
// reconnect in between.
void TcpRelay::stopListening()
{
    std::promise<void> done;
    asio::post(io, [&] {
        std::error_code ignored;
        acceptor.close(ignored);
        done.set_value();
    });
    done.get_future().wait();
}

namespace {

template <class Writer>
void writePem(const std::string& path, Writer writer)
{
    FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    writer(file);
    std::fclose(file);
}

} // namespace

TestCertificate::TestCertificate()
{
    // mkdtemp replaces the X characters in place, so it needs a writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "callbreak-tls-XXXXXX").string();
    folder = mkdtemp(pattern.data());
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    X509* certificate = X509_new();
    // The field counts from zero: 2 means version 3, which extensions require.
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
    // Valid from a minute ago until an hour from now, so a small clock difference does not matter.
    X509_gmtime_adj(X509_getm_notBefore(certificate), -60);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 3600);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("callbreak test"), -1, -1, 0);
    // Issuer and subject are the same name, as a self-signed certificate needs.
    X509_set_issuer_name(certificate, name);
    X509V3_CTX context;
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    // A peer reached by address is checked against the IP entries here, not against the common
    // name.
    X509_EXTENSION* alternativeNames = X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, "IP:127.0.0.1");
    X509_add_ext(certificate, alternativeNames, -1);
    X509_EXTENSION_free(alternativeNames);
    // Signed last, because the signature covers all the fields set above.
    X509_sign(certificate, key, EVP_sha256());
    writePem(certificateFile(), [&](FILE* file) { PEM_write_X509(file, certificate); });
    writePem(keyFile(), [&](FILE* file) { PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr); });
    X509_free(certificate);
    EVP_PKEY_free(key);
}

TestCertificate::~TestCertificate() { std::filesystem::remove_all(folder); }

} // namespace gameserver::testing
