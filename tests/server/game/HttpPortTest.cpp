// The HTTP port is shared with the backend: tunnel upgrades are the game
// server's, every other connection reaches the backend behind it unchanged.
#include "LoopbackServer.h"
#include "forwarding/ForwardedClients.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <array>
#include <atomic>

namespace {

using gameserver::testing::LoopbackServer;
using gameserver::testing::TestCertificate;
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
        http.Get("/who", [](const httplib::Request& request, httplib::Response& response) {
            const auto peerPort = static_cast<std::uint16_t>(request.remote_port);
            response.set_content(forwarding::ForwardedClients::instance().clientAddress(request.remote_addr, peerPort), "text/plain");
        });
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

// A backend that answers every connection "299 Passed On" at its first
// bytes, whatever they are: it shows what the port passed on.
class AnyBytesBackend {
public:
    AnyBytesBackend() : acceptor(io, {asio::ip::make_address("127.0.0.1"), 0})
    {
        port = acceptor.local_endpoint().port();
        serving = std::thread([this] {
            for (;;) {
                std::error_code error;
                asio::ip::tcp::socket connection = acceptor.accept(error);
                if (error || stopping)
                    return;
                std::array<char, 4096> chunk{};
                connection.read_some(asio::buffer(chunk), error);
                asio::write(connection, asio::buffer(std::string_view("HTTP/1.1 299 Passed On\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")), error);
            }
        });
    }
    ~AnyBytesBackend()
    {
        stopping = true;
        std::error_code ignored;
        asio::ip::tcp::socket(io).connect(acceptor.local_endpoint(), ignored);
        serving.join();
    }
    std::uint16_t port = 0;

private:
    std::atomic<bool> stopping{false};
    asio::io_context io;
    asio::ip::tcp::acceptor acceptor;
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

std::uint16_t closedPort()
{
    asio::io_context io;
    asio::ip::tcp::acceptor probe(io, {asio::ip::make_address("127.0.0.1"), 0});
    return probe.local_endpoint().port();
}

net::ClientConfig fallingBackTo(std::uint16_t httpPort)
{
    net::ClientConfig config;
    config.useTunnelFallback = true;
    config.httpPort = httpPort;
    return config;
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

// Everything the server sends on `socket` until it closes, and how it closed.
std::pair<std::string, std::error_code> readToEnd(asio::ip::tcp::socket& socket)
{
    std::string answer;
    std::error_code error;
    std::array<char, 4096> chunk{};
    while (!error)
        answer.append(chunk.data(), socket.read_some(asio::buffer(chunk), error));
    return {answer, error};
}

// The backend sees every request come from the front on loopback; the front
// notes whose it is, for limits kept per client address.
TEST(HttpPort, TheBackendLearnsTheClientsAddressBehindTheFront)
{
    Backend backend;
    LoopbackServer server(frontOf(backend.port));
    asio::io_context io;
    asio::ip::tcp::socket client(io);
    client.open(asio::ip::tcp::v4());
    client.bind({asio::ip::make_address("127.0.0.2"), 0});
    client.connect({asio::ip::make_address("127.0.0.1"), httpPortOf(server)});
    asio::write(client, asio::buffer(std::string_view("GET /who HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")));
    const std::string answer = readToEnd(client).first;
    EXPECT_TRUE(answer.ends_with("\r\n\r\n127.0.0.2")) << answer;
}

TEST(HttpPort, AHeadThatCompletesAsItsDeadlinePassesIsStillServed)
{
    Backend backend;
    gameserver::ServerConfig config = frontOf(backend.port);
    // The opening runs on the server's loop, which the test can hold while
    // the head's last bytes arrive and its deadline passes: both are then
    // handled in one turn, the head first.
    config.connectionThreads = 0;
    config.httpHeadTimeout = 50ms;
    LoopbackServer server(config);
    asio::io_context io;
    asio::ip::tcp::socket socket(io);
    socket.connect({asio::ip::make_address("127.0.0.1"), httpPortOf(server)});
    asio::write(socket, asio::buffer(std::string_view("GET /hello HTTP/1.1\r\nHost: x\r\n")));
    // Each turn of the loop takes the opening one step on: accepted, set
    // up, its first bytes read and the next read waiting.
    for (int turn = 0; turn < 8; ++turn)
        server.onServer([](gameserver::GameServer&) { return 0; });
    server.onServer([&](gameserver::GameServer&) {
        asio::write(socket, asio::buffer(std::string_view("Connection: close\r\n\r\n")));
        std::this_thread::sleep_for(config.httpHeadTimeout * 2);
        return 0;
    });
    auto [answer, end] = readToEnd(socket);
    EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer;
    EXPECT_EQ(end, asio::error::eof) << end.message();
}

TEST(HttpPort, WhatIsNotAnHttpHeadIsAnswered400AtOnceAndClosedCleanly)
{
    AnyBytesBackend backend;
    LoopbackServer server(frontOf(backend.port));
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        // A TLS client waits for the server's hello, an SSH client for the
        // server's banner: neither sends more.
        {"a TLS hello", std::string("\x16\x03\x01\x00\xc4\x01\x00\x00\xc0\x03\x03", 11) + std::string(32, '\x5a')},
        {"an SSH banner", "SSH-2.0-OpenSSH_9.2p1\r\n"},
        {"text that is no request", "hello there\r\n\r\n"},
        {"a request line without a version", "GET /hello\r\nHost: x\r\n\r\n"},
        {"a version that is not HTTP's", "GET /hello HTTP/one\r\nHost: x\r\n\r\n"},
        {"a header line without a colon", "GET /hello HTTP/1.1\r\nHost x\r\n\r\n"},
        {"a control byte in a header value", std::string("GET /hello HTTP/1.1\r\nHost: a\x01z\r\n\r\n")},
        // Sent whole while the server reads only its first 8 KiB: what it
        // leaves unread must not turn its close into a reset that takes the
        // answer with it.
        {"a head over 8 KiB", "GET /hello HTTP/1.1\r\nX-Long: " + std::string(256 * 1024, 'a') + "\r\n\r\n"},
    };
    for (const Case& c : cases) {
        asio::io_context io;
        asio::ip::tcp::socket socket(io);
        socket.connect({asio::ip::make_address("127.0.0.1"), httpPortOf(server)});
        std::thread sending([&] {
            std::error_code ignored;
            asio::write(socket, asio::buffer(c.bytes), ignored);
        });
        auto [answer, end] = readToEnd(socket);
        sending.join();
        EXPECT_EQ(answer.rfind("HTTP/1.1 400 Bad Request\r\n", 0), 0u) << c.what << ": " << answer;
        EXPECT_EQ(end, asio::error::eof) << c.what << ": " << end.message();
    }
}

TEST(HttpPort, TheTunnelAndTheBackendShareThePort)
{
    Backend backend;
    LoopbackServer server(frontOf(backend.port));
    server.verifier().allow("alice", "a");
    net::ClientConfig config = fallingBackTo(httpPortOf(server));
    TestClient alice;
    ASSERT_TRUE(alice.logIn(closedPort(), "alice", "a", config));
    httplib::Client client("127.0.0.1", config.httpPort);
    auto hello = client.Get("/hello");
    ASSERT_TRUE(hello);
    EXPECT_EQ(hello->body, "hello");
}

TEST(HttpPort, AnUnreachableBackendEndsTheConnection)
{
    LoopbackServer server(frontOf(closedPort()));
    httplib::Client client("127.0.0.1", httpPortOf(server));
    client.set_read_timeout(5, 0);
    auto answer = client.Get("/hello");
    EXPECT_FALSE(answer);
    EXPECT_EQ(answer.error(), httplib::Error::Read);
}

// With a certificate the port speaks HTTPS only, for the backend and the
// tunnel alike.
class HttpsPort : public ::testing::Test {
protected:
    HttpsPort() : server(withCertificate())
    {
        server.verifier().allow("alice", "a");
        port = httpPortOf(server);
    }

    gameserver::ServerConfig withCertificate()
    {
        gameserver::ServerConfig config = frontOf(backend.port);
        config.tlsCertificateFile = certificate.certificateFile();
        config.tlsKeyFile = certificate.keyFile();
        return config;
    }

    // Connects through the tunnel (the game port is closed); the outcome.
    bool connectThroughTheTunnel(TestClient& client, bool httpTls)
    {
        net::ClientConfig config = fallingBackTo(port);
        config.port = closedPort();
        config.httpTls = httpTls;
        config.tlsCaFile = certificate.certificateFile();
        client.client.Connect(config);
        auto connected = client.waitFor(EventKind::Connection);
        return connected && connected->params.GetBool("success").value_or(false);
    }

    TestCertificate certificate;
    Backend backend;
    LoopbackServer server;
    std::uint16_t port = 0;
};

TEST_F(HttpsPort, BackendRequestsArriveDecrypted)
{
    httplib::SSLClient client("127.0.0.1", port);
    client.set_ca_cert_path(certificate.certificateFile().c_str());
    client.enable_server_certificate_verification(true);
    auto hello = client.Get("/hello");
    ASSERT_TRUE(hello) << httplib::to_string(hello.error());
    EXPECT_EQ(hello->body, "hello");
}

TEST_F(HttpsPort, TheTunnelRunsInsideTlsSoEncryptionIsAlreadyOn)
{
    TestClient alice;
    ASSERT_TRUE(connectThroughTheTunnel(alice, true));
    alice.client.InitCrypto();
    auto crypto = alice.waitFor(EventKind::CryptoInit);
    ASSERT_TRUE(crypto);
    EXPECT_EQ(crypto->params.GetBool("success"), true);
    alice.client.Login("alice", "a");
    EXPECT_TRUE(alice.waitFor(EventKind::Login));
}

TEST_F(HttpsPort, PlainHttpIsToldToUseHttps)
{
    httplib::Client plain("127.0.0.1", port);
    auto refused = plain.Get("/hello");
    ASSERT_TRUE(refused) << httplib::to_string(refused.error());
    EXPECT_EQ(refused->status, 400);
    EXPECT_EQ(refused->body, "This port speaks HTTPS.\n");
    TestClient alice;
    EXPECT_FALSE(connectThroughTheTunnel(alice, false));
}

} // namespace

namespace {

TEST(HttpPort, OneAddressHoldsAtMostItsLimitOfConnectionsOverBothPorts)
{
    Backend backend;
    gameserver::ServerConfig config = frontOf(backend.port);
    config.maxConnectionsPerAddress = 3;
    LoopbackServer server(config);
    asio::io_context io;
    auto connect = [&](std::uint16_t port) {
        auto socket = std::make_unique<asio::ip::tcp::socket>(io);
        socket->connect({asio::ip::make_address("127.0.0.1"), port});
        return socket;
    };
    auto connections = [&] { return server.onServer([](gameserver::GameServer& game) { return game.connectionCount(); }); };
    // A first answer shows that the connection was taken.
    const std::string request = "GET /hello HTTP/1.1\r\nHost: x\r\n\r\n";
    auto firstAnswer = [](asio::ip::tcp::socket& socket) {
        std::array<char, 4096> chunk{};
        std::error_code error;
        const std::size_t size = socket.read_some(asio::buffer(chunk), error);
        return error ? std::string() : std::string(chunk.data(), size);
    };
    auto held = connect(httpPortOf(server));
    asio::write(*held, asio::buffer(request));
    ASSERT_EQ(firstAnswer(*held).rfind("HTTP/1.1 200", 0), 0u);
    auto game1 = connect(server.port());
    auto game2 = connect(server.port());
    TestClient pump;
    ASSERT_TRUE(pump.waitUntil([&] { return connections() == 2; }));

    // A fourth is closed on either port, with nothing said.
    for (std::uint16_t port : {server.port(), httpPortOf(server)}) {
        auto refused = connect(port);
        std::error_code ignored;
        asio::write(*refused, asio::buffer(request), ignored);
        auto [answer, end] = readToEnd(*refused);
        EXPECT_EQ(answer, "") << port;
        EXPECT_TRUE(end == asio::error::eof || end == asio::error::connection_reset) << end.message();
    }

    // A connection that ends gives its place back.
    game1.reset();
    ASSERT_TRUE(pump.waitUntil([&] { return connections() == 1; }));
    auto again = connect(server.port());
    asio::write(*again, asio::buffer(net::encodeFrame(net::protocol::message("teleport"))));
    std::array<unsigned char, 4> header{};
    std::error_code error;
    asio::read(*again, asio::buffer(header), error);
    EXPECT_FALSE(error) << error.message();
}

} // namespace
