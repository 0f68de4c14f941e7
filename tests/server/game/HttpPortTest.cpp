// The HTTP port is shared with the backend: tunnel upgrades are the game
// server's, every other connection reaches the backend behind it unchanged.
#include "LoopbackServer.h"

#include <gtest/gtest.h>
#include <httplib.h>

namespace {

using gameserver::testing::LoopbackServer;
using gameserver::testing::TestClient;
using net::EventKind;
using namespace std::chrono_literals;

// A backend on a free loopback port: echoes bodies, names the path.
class Backend {
public:
    Backend()
    {
        http.Get("/hello", [](const httplib::Request&, httplib::Response& response) { response.set_content("hello", "text/plain"); });
        http.Post("/echo", [](const httplib::Request& request, httplib::Response& response) { response.set_content(request.body, "application/octet-stream"); });
        port = static_cast<std::uint16_t>(http.bind_to_any_port("127.0.0.1"));
        serving = std::thread([this] { http.listen_after_bind(); });
        while (!http.is_running())
            std::this_thread::sleep_for(1ms);
    }
    ~Backend()
    {
        http.stop();
        serving.join();
    }
    std::uint16_t port = 0;

private:
    httplib::Server http;
    std::thread serving;
};

gameserver::ServerConfig frontOf(std::uint16_t backendPort)
{
    gameserver::ServerConfig config = LoopbackServer::testConfig();
    config.httpPort = 0;
    config.backendPort = backendPort;
    return config;
}

std::uint16_t httpPortOf(LoopbackServer& server)
{
    return server.onServer([](gameserver::GameServer& game) { return game.httpPort(); });
}

TEST(HttpPort, BackendRequestsPassThroughOnOneKeptAliveConnection)
{
    Backend backend;
    LoopbackServer server(frontOf(backend.port));
    httplib::Client client("127.0.0.1", httpPortOf(server));
    client.set_keep_alive(true);
    auto hello = client.Get("/hello");
    ASSERT_TRUE(hello);
    EXPECT_EQ(hello->status, 200);
    EXPECT_EQ(hello->body, "hello");
    // Larger than the pipe's buffers, both ways.
    std::string body(1024 * 1024, 'x');
    for (std::size_t i = 0; i < body.size(); i += 4096)
        body[i] = static_cast<char>('a' + i / 4096 % 26);
    auto echoed = client.Post("/echo", body, "application/octet-stream");
    ASSERT_TRUE(echoed);
    EXPECT_EQ(echoed->body, body);
    auto missing = client.Get("/nowhere");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
}

TEST(HttpPort, TheTunnelAndTheBackendShareThePort)
{
    Backend backend;
    LoopbackServer server(frontOf(backend.port));
    server.verifier().allow("alice", "a");
    asio::io_context io;
    asio::ip::tcp::acceptor closed(io, {asio::ip::make_address("127.0.0.1"), 0});
    const std::uint16_t closedPort = closed.local_endpoint().port();
    closed.close();

    net::ClientConfig config;
    config.useTunnelFallback = true;
    config.httpPort = httpPortOf(server);
    TestClient alice;
    ASSERT_TRUE(alice.logIn(closedPort, "alice", "a", config));
    httplib::Client client("127.0.0.1", config.httpPort);
    auto hello = client.Get("/hello");
    ASSERT_TRUE(hello);
    EXPECT_EQ(hello->body, "hello");
}

// Whatever opens with a TLS record is the backend's HTTPS, passed on as it
// comes; a raw echo stands in for the backend here.
TEST(HttpPort, TlsBytesGoStraightToTheBackend)
{
    asio::io_context io;
    asio::ip::tcp::acceptor echo(io, {asio::ip::make_address("127.0.0.1"), 0});
    std::thread echoing([&] {
        asio::ip::tcp::socket peer = echo.accept();
        std::array<char, 256> bytes{};
        std::error_code error;
        while (std::size_t size = peer.read_some(asio::buffer(bytes), error))
            asio::write(peer, asio::buffer(bytes.data(), size), error);
    });
    LoopbackServer server(frontOf(echo.local_endpoint().port()));
    asio::ip::tcp::socket socket(io);
    socket.connect({asio::ip::make_address("127.0.0.1"), httpPortOf(server)});
    const std::string hello("\x16\x03\x01 not quite a client hello", 30);
    asio::write(socket, asio::buffer(hello));
    std::string answer(hello.size(), '\0');
    asio::read(socket, asio::buffer(answer));
    EXPECT_EQ(answer, hello);
    socket.shutdown(asio::ip::tcp::socket::shutdown_send);
    std::error_code end;
    std::array<char, 16> rest{};
    EXPECT_EQ(socket.read_some(asio::buffer(rest), end), 0u);
    EXPECT_EQ(end, asio::error::eof) << "the client's end reaches the backend, and the backend's comes back";
    echoing.join();
}

TEST(HttpPort, AnUnreachableBackendEndsTheConnection)
{
    asio::io_context io;
    asio::ip::tcp::acceptor closed(io, {asio::ip::make_address("127.0.0.1"), 0});
    const std::uint16_t closedPort = closed.local_endpoint().port();
    closed.close();
    LoopbackServer server(frontOf(closedPort));
    httplib::Client client("127.0.0.1", httpPortOf(server));
    client.set_read_timeout(5, 0);
    auto answer = client.Get("/hello");
    EXPECT_FALSE(answer);
    EXPECT_EQ(answer.error(), httplib::Error::Read);
}

} // namespace
