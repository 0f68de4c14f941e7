/*
 * Tests the fallback that carries a game connection over the server's HTTP port when the game port
 * cannot be reached. Clients are pointed at a port where nothing listens, so a login that succeeds
 * must have gone through the tunnel. Further cases turn the fallback off, cut a tunnelled
 * connection through a relay, and send raw HTTP that is no tunnel request.
 */
#include "LoopbackServer.h"

#include <gtest/gtest.h>

namespace {

using gameserver::testing::LoopbackServer;
using gameserver::testing::roomSettings;
using gameserver::testing::seatTogether;
using gameserver::testing::TcpRelay;
using gameserver::testing::TestClient;
using net::EventKind;
using namespace std::chrono_literals;

// Binds to a port the system picks, then gives it up when the acceptor goes out of scope, so
// connecting to the returned number should be refused.
std::uint16_t closedPort()
{
    asio::io_context io;
    asio::ip::tcp::acceptor probe(io, {asio::ip::make_address("127.0.0.1"), 0});
    return probe.local_endpoint().port();
}

class Tunnel : public ::testing::Test {
protected:
    Tunnel() : server(configWithTunnel()) { server.allowUsers({"alice", "bob"}); }

    static gameserver::ServerConfig configWithTunnel()
    {
        gameserver::ServerConfig config = LoopbackServer::testConfig();
        // Zero again asks for a free port, so the tests read the real one from httpPort() on the
        // server's loop.
        config.httpPort = 0;
        return config;
    }

    // A client whose game port is closed, so it must fall back.
    net::ClientConfig fallingBack(std::uint16_t httpPort)
    {
        net::ClientConfig config;
        config.useTunnelFallback = true;
        config.httpPort = httpPort;
        config.retryInterval = 20ms;
        return config;
    }

    LoopbackServer server;
};

TEST_F(Tunnel, ClientFallsBackWhenTheGamePortIsClosedAndPlaysAsUsual)
{
    TestClient alice;
    TestClient bob;
    ASSERT_TRUE(server.logIn(alice, "alice", closedPort(), fallingBack(server.onServer([](gameserver::GameServer& game) { return game.httpPort(); }))));
    // Bob connects directly to the game port, so the room mixes a tunnelled and a direct client,
    // and the messages below cross between them.
    ASSERT_TRUE(server.logIn(bob, "bob"));
    ASSERT_NE(seatTogether(alice, bob, roomSettings("table")), 0);

    net::ParamObject keepAlive;
    keepAlive.PutInt("x", 0);
    bob.client.SendObjectMessage(keepAlive);
    EXPECT_TRUE(alice.waitFor(EventKind::ObjectMessage));
    alice.client.SendExtensionRequest("echoRoom", {});
    EXPECT_TRUE(alice.waitFor(EventKind::ExtensionResponse));
    EXPECT_TRUE(bob.waitFor(EventKind::ExtensionResponse));

    alice.client.InitCrypto();
    auto crypto = alice.waitFor(EventKind::CryptoInit);
    ASSERT_TRUE(crypto);
    EXPECT_EQ(crypto->params.GetUtfString("errorMessage"), "Encryption is not available over the tunnel");
}

TEST_F(Tunnel, WithoutFallbackTheConnectionFails)
{
    TestClient alice;
    net::ClientConfig config = fallingBack(server.onServer([](gameserver::GameServer& game) { return game.httpPort(); }));
    // Everything else matches the working setup, so the failure comes from this switch alone.
    config.useTunnelFallback = false;
    config.port = closedPort();
    alice.client.Connect(config);
    auto connected = alice.waitFor(EventKind::Connection);
    ASSERT_TRUE(connected);
    EXPECT_EQ(connected->params.GetBool("success"), false);
}

TEST_F(Tunnel, TunnelledClientResumesThroughTheTunnel)
{
    // The relay stands before the HTTP port, and the game port stays closed, so the resume has no
    // way back except the tunnel.
    TcpRelay relay(server.onServer([](gameserver::GameServer& game) { return game.httpPort(); }));
    TestClient alice;
    ASSERT_TRUE(server.logIn(alice, "alice", closedPort(), fallingBack(relay.port())));
    relay.cut();
    ASSERT_TRUE(alice.waitFor(EventKind::ConnectionResume));
    alice.client.CreateRoom(roomSettings("after"));
    EXPECT_TRUE(alice.waitFor(EventKind::RoomJoin));
}

TEST_F(Tunnel, PlainHttpAndOtherPathsAreTurnedAway)
{
    const std::uint16_t port = server.onServer([](gameserver::GameServer& game) { return game.httpPort(); });
    // The first request asks for another path; the second names the tunnel's path but carries no
    // upgrade headers.
    for (std::string request : {std::string("GET / HTTP/1.1\r\nHost: x\r\n\r\n"), std::string("GET /game-tunnel HTTP/1.1\r\nHost: x\r\n\r\n")}) {
        asio::io_context io;
        asio::ip::tcp::socket socket(io);
        socket.connect({asio::ip::make_address("127.0.0.1"), port});
        asio::write(socket, asio::buffer(request));
        asio::streambuf answer;
        std::error_code error;
        // With an error code, a connection closed early shows up as a failed expectation below and
        // not as an exception. More than the first line may have been read, so only the start is
        // compared.
        asio::read_until(socket, answer, "\r\n", error);
        std::string line(asio::buffers_begin(answer.data()), asio::buffers_end(answer.data()));
        EXPECT_EQ(line.rfind("HTTP/1.1 400", 0), 0u) << line;
    }
}

} // namespace
