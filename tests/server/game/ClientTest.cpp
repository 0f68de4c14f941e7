/*
 * Checks how the network client delivers its events and how it gives up on a connection. The event
 * tests connect over the loopback address and pump ProcessEvents until a condition holds, since
 * handlers run nowhere else. The refusal and tunnel tests take a port that has just been closed,
 * so that the direct connection fails. The tunnel tests then let the client fall back to a
 * listener that never answers, and run the step that might block on a second thread with a ten
 * second limit, so that a hang becomes a failed expectation.
 */
#include "LoopbackServer.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <thread>

namespace {

using gameserver::testing::LoopbackServer;
using gameserver::testing::TestClient;
using net::EventKind;

TEST(Client, HandlersRunOnlyInsideProcessEventsOnTheCallersThread)
{
    LoopbackServer server;
    net::Client client;
    int calls = 0;
    std::thread::id handlerThread;
    client.AddEventListener(EventKind::Connection, [&](const net::Event&) {
        ++calls;
        handlerThread = std::this_thread::get_id();
    });
    net::ClientConfig config;
    config.port = server.port();
    client.Connect(config);

    // Used for its waitUntil alone; it does not pump `client`, which is what lets the next checks
    // find the handler not yet run.
    TestClient waiter;
    ASSERT_TRUE(waiter.waitUntil([&] { return server.onServer([](gameserver::GameServer& game) { return game.connectionCount(); }) == 1; }));
    EXPECT_EQ(calls, 0);
    // The server already counts the connection, but the client reports it only once ProcessEvents
    // has handled the event.
    EXPECT_FALSE(client.IsConnected());
    ASSERT_TRUE(waiter.waitUntil([&] {
        client.ProcessEvents();
        return calls == 1;
    }));
    EXPECT_EQ(handlerThread, std::this_thread::get_id());
    EXPECT_TRUE(client.IsConnected());
}

TEST(Client, RemovingAllListenersInAHandlerStopsTheRest)
{
    LoopbackServer server;
    net::Client client;
    std::vector<std::string> calls;
    client.AddEventListener(EventKind::Connection, [&](const net::Event&) {
        calls.push_back("first");
        // Runs while the event is being delivered, so the client must cope with its listener list
        // changing under it. If delivery went on regardless, calls would be {"first", "second"}.
        client.RemoveAllEventListeners();
    });
    client.AddEventListener(EventKind::Connection, [&](const net::Event&) { calls.push_back("second"); });
    net::ClientConfig config;
    config.port = server.port();
    client.Connect(config);
    TestClient waiter;
    ASSERT_TRUE(waiter.waitUntil([&] {
        // The condition is IsConnected and not a handler's flag, because the handlers are gone
        // after the first event.
        client.ProcessEvents();
        return client.IsConnected();
    }));
    EXPECT_EQ(calls, std::vector<std::string>{"first"});
}

TEST(Client, ConnectionRefusedIsAFailedConnectionEvent)
{
    std::uint16_t closedPort;
    {
        // A port that was just free: nothing listens there now.
        asio::io_context io;
        // Port 0 lets the system pick a free port; the acceptor closes at the end of the block and
        // leaves the number unused.
        asio::ip::tcp::acceptor probe(io, {asio::ip::make_address("127.0.0.1"), 0});
        closedPort = probe.local_endpoint().port();
    }
    TestClient client;
    net::ClientConfig config;
    config.port = closedPort;
    client.client.Connect(config);
    auto connected = client.waitFor(EventKind::Connection);
    ASSERT_TRUE(connected);
    // A refusal comes as the same Connection event as a success, told apart by its "success"
    // value.
    EXPECT_EQ(connected->params.GetBool("success"), false);
    EXPECT_FALSE(connected->params.GetUtfString("errorMessage").value_or("").empty());
    EXPECT_FALSE(client.client.IsConnected());
}

TEST(Client, GoingAwayDuringATunnelHandshakeWithASilentPeerDoesNotHang)
{
    using namespace std::chrono_literals;
    asio::io_context io;
    // Listens, so connections complete, but never answers the handshake.
    asio::ip::tcp::acceptor silent(io, {asio::ip::make_address("127.0.0.1"), 0});
    std::uint16_t closedPort;
    {
        // The direct connection has to be refused, or the client would not turn to the tunnel
        // port.
        asio::ip::tcp::acceptor probe(io, {asio::ip::make_address("127.0.0.1"), 0});
        closedPort = probe.local_endpoint().port();
    }
    auto client = std::make_unique<net::Client>();
    net::ClientConfig config;
    config.port = closedPort;
    config.useTunnelFallback = true;
    config.httpPort = silent.local_endpoint().port();
    client->Connect(config);
    std::this_thread::sleep_for(200ms); // on its way into the handshake
    // Destroys the client on another thread, so that this one can measure how long it takes.
    auto gone = std::async(std::launch::async, [&] { client.reset(); });
    // The result is stored before the listener closes below, because a client freed by that close
    // must still count as hung.
    const bool returned = gone.wait_for(10s) == std::future_status::ready;
    silent.close(); // lets a hung client go, so that the test ends either way
    gone.wait();
    EXPECT_TRUE(returned) << "the client waited on the silent peer";
}

TEST(Client, DisconnectingDuringATunnelHandshakeClosesItsSocket)
{
    asio::io_context io;
    asio::ip::tcp::acceptor silent(io, {asio::ip::make_address("127.0.0.1"), 0});
    asio::ip::tcp::acceptor probe(io, {asio::ip::make_address("127.0.0.1"), 0});
    net::ClientConfig config;
    config.port = probe.local_endpoint().port();
    probe.close();
    config.useTunnelFallback = true;
    config.httpPort = silent.local_endpoint().port();
    net::Client client;
    client.Connect(config);
    // Returns once the client has been refused on the direct port and has connected to the tunnel
    // port.
    asio::ip::tcp::socket peer = silent.accept();
    // The handshake's request arrives; the answer never does.
    asio::streambuf request;
    // The blank line ends the request's headers, so the client is now waiting for the answer.
    asio::read_until(peer, request, "\r\n\r\n");
    client.Disconnect();
    auto ended = std::async(std::launch::async, [&] {
        std::error_code end;
        std::array<char, 16> rest{};
        // The peer sees an orderly close as end of file. The read blocks until then, hence the
        // separate thread.
        peer.read_some(asio::buffer(rest), end);
        return end;
    });
    const bool closed = ended.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    if (!closed) {
        // Wakes the blocked read, so that the test ends either way.
        std::error_code ignored;
        // ended.get() below would otherwise wait for a read that nothing ends.
        peer.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    }
    EXPECT_TRUE(closed) << "the client's socket stayed open";
    EXPECT_EQ(ended.get(), asio::error::eof);
}

} // namespace
