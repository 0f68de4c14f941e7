// Where the game finds its servers: a remote one as told, or local ones
// started by the first copy of the game and shared with later copies.
#include "GameServers.h"

#include "backend/BackendClient.h"
#include "backend/HttpTransport.h"
#include "net/Client.h"

#include <asio.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace gameapp {
namespace {

class GameServersTest : public ::testing::Test {
protected:
    // The process id and test name keep runs at the same time apart: process 4242 running
    // LocalServersListenOnTheGivenPorts works in servers-4242-LocalServersListenOnTheGivenPorts
    // under the temporary folder.
    std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) /
                                   ("servers-" + std::to_string(::getpid()) + "-" +
                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());

    // Cleared before as well as after, since a run that died may have left data under the same
    // process id. Removing a folder that does not exist is no error.
    void SetUp() override { std::filesystem::remove_all(folder); }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // Records a failure with its error text but still returns the null pointer, because a fatal
    // assertion cannot leave a function that returns a value. Callers therefore assert on the
    // pointer before using it.
    std::unique_ptr<GameServers> open(const ServerFlags& flags = {})
    {
        std::string error;
        auto servers = GameServers::open(flags, folder, error);
        EXPECT_NE(servers, nullptr) << error;
        return servers;
    }
};

TEST_F(GameServersTest, ARemoteServerIsUsedOnItsPortsOrTheGivenOnes)
{
    struct Case {
        ServerFlags flags;
        std::uint16_t gamePort;
        std::uint16_t httpPort;
    };
    // Absent ports fall back to 9933 for the game and 8080 for HTTP; given ones are used
    // unchanged.
    const Case cases[] = {
        {{"cards.example.org", {}, {}}, 9933, 8080},
        {{"cards.example.org", 21510, 21511}, 21510, 21511},
    };
    for (const Case& c : cases) {
        auto servers = open(c.flags);
        ASSERT_NE(servers, nullptr);
        EXPECT_FALSE(servers->runsHere());
        EXPECT_EQ(servers->address().host, "cards.example.org");
        EXPECT_EQ(servers->address().gamePort, c.gamePort);
        EXPECT_EQ(servers->address().httpPort, c.httpPort);
        EXPECT_EQ(servers->address().backendUrl(), "http://cards.example.org:" + std::to_string(c.httpPort));
        // The host is part of the path, so a session made with one remote server is not offered to
        // another or to the local servers.
        EXPECT_EQ(servers->sessionFile(), folder / "remote-cards.example.org" / "session.json");
    }
}

// The slashes of "../../etc/x" become underscores, which leaves one folder name,
// "remote-.._.._etc_x". The dots may stay, because within a longer name they do not climb to a
// parent folder.
TEST_F(GameServersTest, AHostNameNamesNoOtherFolderForItsSession)
{
    auto servers = open({"../../etc/x", {}, {}});
    ASSERT_NE(servers, nullptr);
    EXPECT_EQ(servers->sessionFile().parent_path(), folder / "remote-.._.._etc_x");
}

TEST_F(GameServersTest, TheFirstCopyRunsTheServersAndALaterCopyUsesThemAsAnotherPlayer)
{
    auto first = open();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->runsHere());
    EXPECT_EQ(first->address().host, "127.0.0.1");
    EXPECT_NE(first->address().gamePort, 0);
    EXPECT_NE(first->address().httpPort, 0);
    EXPECT_TRUE(std::filesystem::exists(folder / "server" / "backend.db"));

    // The first copy must still be open here, as that is what makes this one a later copy with
    // session-2.json and the first copy's ports.
    auto second = open();
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(second->runsHere());
    EXPECT_EQ(second->address().gamePort, first->address().gamePort);
    EXPECT_EQ(second->address().httpPort, first->address().httpPort);
    EXPECT_EQ(first->sessionFile(), folder / "session.json");
    EXPECT_EQ(second->sessionFile(), folder / "session-2.json");

    // A copy started again alone takes the first copy's number and runs
    // servers of its own on the same data.
    second.reset();
    // Both copies have to be gone before the next open, or it would again find running servers and
    // take a later number.
    first.reset();
    auto again = open();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->runsHere());
    EXPECT_EQ(again->sessionFile(), folder / "session.json");
}

// A port that was free a moment ago: the system's pick for a listener that
// is closed again, so that tests running at the same time never share one.
std::uint16_t freePort()
{
    asio::io_context io;
    // Port 0 asks the system to choose a free port. The acceptor closes when the function returns,
    // which leaves the port for the servers under test.
    asio::ip::tcp::acceptor probe(io, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    return probe.local_endpoint().port();
}

TEST_F(GameServersTest, LocalServersListenOnTheGivenPorts)
{
    const std::uint16_t gamePort = freePort();
    std::uint16_t httpPort = freePort();
    // The first probe is already closed when the second one opens, so the system may hand out the
    // same number twice; the two servers need different ones.
    while (httpPort == gamePort)
        httpPort = freePort();
    // With no host named the servers run locally, and the two ports replace the ones they would
    // otherwise pick.
    auto servers = open({std::nullopt, gamePort, httpPort});
    ASSERT_NE(servers, nullptr);
    EXPECT_TRUE(servers->runsHere());
    EXPECT_EQ(servers->address().gamePort, gamePort);
    EXPECT_EQ(servers->address().httpPort, httpPort);
}

// Pumps the client until `done`, for at most a generous bound.
bool pump(net::Client& client, const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The condition is tested before the deadline and before any events are processed, so one that
    // already holds returns true at once.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        client.ProcessEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Signs in over HTTP first, then uses the uid and session token from there as the name and
// password for the game server.
TEST_F(GameServersTest, TheBackendsSessionTokenLogsInToTheGameServer)
{
    auto servers = open();
    ASSERT_NE(servers, nullptr);
    backend::BackendClient account(std::make_unique<backend::HttpTransport>(servers->address().backendUrl()),
                                   {servers->sessionFile().string()});
    std::optional<backend::Outcome<backend::CurrentUser>> signedIn;
    account.signInAnonymously([&](const backend::Outcome<backend::CurrentUser>& outcome) { signedIn = outcome; });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!signedIn && std::chrono::steady_clock::now() < deadline) {
        account.processCompletions();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // After a timeout the optional is still empty; stopping here keeps the next line from reading
    // a result that never came.
    ASSERT_TRUE(signedIn && signedIn->ok());
    const std::string uid = signedIn->value.uid;

    struct Case {
        std::string password;
        bool loggedIn;
    };
    // The uid is the same in both cases, so only the password can decide the outcome. The wrong
    // one shows that the game server really checks the token.
    for (const Case& c : {Case{account.sessionToken(), true}, Case{"not-the-token", false}}) {
        net::Client client;
        bool connected = false;
        // Empty means no answer yet, which keeps a refused login (false) apart from one still
        // awaited.
        std::optional<bool> login;
        // The login goes out only once the connection has succeeded. After a failed connection
        // `login` stays empty, and the pump below gives up after its 20 seconds.
        client.AddEventListener(net::EventKind::Connection, [&](const net::Event& event) {
            connected = event.params.GetBool("success").value_or(false);
            if (connected)
                client.Login(uid, c.password);
        });
        client.AddEventListener(net::EventKind::Login, [&](const net::Event&) { login = true; });
        client.AddEventListener(net::EventKind::LoginError, [&](const net::Event&) { login = false; });
        net::ClientConfig config;
        config.host = servers->address().host;
        config.port = servers->address().gamePort;
        client.Connect(config);
        ASSERT_TRUE(pump(client, [&] { return login.has_value(); }));
        EXPECT_EQ(*login, c.loggedIn);
        client.Disconnect();
    }
}

} // namespace
} // namespace gameapp
