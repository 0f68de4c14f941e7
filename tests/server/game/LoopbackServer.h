// Test helpers: a game server on an ephemeral loopback port with its own
// loop thread, a client that records its events, a self-signed certificate,
// and a TCP relay that can cut every connection through it (a dropped
// network, as the client sees it).
#pragma once

#include "net/Client.h"
#include "server/game/EchoExtension.h"
#include "server/game/GameServer.h"

#include <asio.hpp>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace gameserver::testing {

// Accepts exactly the pairs it was given; the server checks on threads of
// its own while a test may add pairs.
class FakeTokenVerifier final : public TokenVerifier {
public:
    void allow(const std::string& userName, const std::string& token)
    {
        std::lock_guard lock(mutex);
        tokens[userName] = token;
    }
    bool verify(std::string_view userName, std::string_view token) override
    {
        std::unique_lock lock(mutex);
        held.wait(lock, [&] { return !holding || userName != heldName; });
        auto found = tokens.find(std::string(userName));
        return found != tokens.end() && found->second == token;
    }
    // Checks of `userName` wait until release(), like a slow backend.
    void hold(const std::string& userName)
    {
        std::lock_guard lock(mutex);
        heldName = userName;
        holding = true;
    }
    void release()
    {
        std::lock_guard lock(mutex);
        holding = false;
        held.notify_all();
    }

private:
    std::mutex mutex;
    std::condition_variable held;
    std::string heldName;
    bool holding = false;
    std::map<std::string, std::string> tokens;
};

// What a test extension saw, in order: "joined alice", "request bob ping"...
struct ExtensionJournal {
    std::vector<std::string> lines;
    bool contains(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
};

class TestClient;

class LoopbackServer {
public:
    static ServerConfig testConfig();

    // `registerMore` registers further extensions before the server starts.
    explicit LoopbackServer(ServerConfig config = testConfig(), const std::function<void(GameServer&)>& registerMore = {});
    ~LoopbackServer();

    std::uint16_t port() const { return boundPort; }
    FakeTokenVerifier& verifier() { return tokens; }
    // Lets each of `names` log in with the token "token-" and its name.
    void allowUsers(std::initializer_list<const char*> names);
    // Logs `client` in as `name` with that token, on this server's port
    // unless another (a relay's) is given; true when logged in.
    bool logIn(TestClient& client, const std::string& name, std::uint16_t otherPort = 0, net::ClientConfig config = {});
    // The lines of the "Journal" extension's rooms; read with onServer().
    ExtensionJournal& journal() { return extensionJournal; }

    // Runs `work` on the server loop and waits for its result.
    template <class Work>
    auto onServer(Work job)
    {
        std::packaged_task<decltype(job(std::declval<GameServer&>()))()> task([&] { return job(*server); });
        auto result = task.get_future();
        asio::post(io, [&] { task(); });
        return result.get();
    }

private:
    FakeTokenVerifier tokens;
    ExtensionJournal extensionJournal;
    asio::io_context io;
    asio::executor_work_guard<asio::io_context::executor_type> work;
    std::unique_ptr<GameServer> server;
    std::uint16_t boundPort = 0;
    std::thread thread;
};

// A client with every event recorded; waits pump ProcessEvents().
class TestClient {
public:
    TestClient();
    net::Client client;
    std::vector<net::Event> events;

    // Pumps until an event of `kind` (matching `match`) not yet taken comes,
    // and takes it; fails the test after a generous bound.
    std::optional<net::Event> waitFor(net::EventKind kind, std::function<bool(const net::Event&)> match = {});
    // Pumps until `condition` holds.
    bool waitUntil(const std::function<bool()>& condition);
    // Pumps for a short while, for checking that something did not come.
    void pumpBriefly();
    bool has(net::EventKind kind, std::function<bool(const net::Event&)> match = {}) const;

    // Connects to the port and logs in; true when logged in.
    bool logIn(std::uint16_t port, const std::string& name, const std::string& token, net::ClientConfig config = {});

private:
    std::size_t taken = 0;
    std::vector<bool> consumed;
};

// `owner` creates a room with `settings`; answers its id, 0 when refused.
std::int32_t createRoom(TestClient& owner, const net::RoomSettings& settings);
// `owner` creates a room with `settings` and `guest` joins it; answers its
// id, 0 when either step failed.
std::int32_t seatTogether(TestClient& owner, TestClient& guest, const net::RoomSettings& settings);

// A self-signed certificate for 127.0.0.1 and its key, as PEM files in a
// fresh temporary folder that goes away with the object.
class TestCertificate {
public:
    TestCertificate();
    ~TestCertificate();

    std::string certificateFile() const { return (folder / "certificate.pem").string(); }
    std::string keyFile() const { return (folder / "key.pem").string(); }

private:
    std::filesystem::path folder;
};

// Relays loopback TCP to the server; cut() closes every relayed connection
// without a farewell; stopListening() makes reconnection fail.
class TcpRelay {
public:
    explicit TcpRelay(std::uint16_t targetPort);
    ~TcpRelay();
    std::uint16_t port() const { return listenPort; }
    void cut();
    void stopListening();

private:
    struct Pair;
    void accept();

    asio::io_context io;
    asio::executor_work_guard<asio::io_context::executor_type> work;
    asio::ip::tcp::acceptor acceptor;
    std::uint16_t targetPort;
    std::uint16_t listenPort = 0;
    std::vector<std::shared_ptr<Pair>> pairs;
    std::thread thread;
};

inline net::RoomSettings roomSettings(const std::string& name, std::int32_t maxUsers = 4, std::string extension = "Echo")
{
    net::RoomSettings settings;
    settings.name = name;
    settings.group = "games";
    settings.isGame = true;
    settings.maxUsers = maxUsers;
    if (extension == "Echo") {
        settings.extensionId = std::string(EchoExtension::id);
        settings.extensionClass = std::string(EchoExtension::className);
    } else if (!extension.empty()) {
        settings.extensionId = extension;
        settings.extensionClass = extension;
    }
    return settings;
}

} // namespace gameserver::testing
