// Web GET on loopback, opening pages, and the address check in front of
// both.
#include "EngineFixture.h"

#include "engine/Web.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace engine::testing {
namespace {

// A TCP socket bound to a loopback port the system picks, not listening.
int bindLoopback(int& port)
{
    int bound = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(bound, reinterpret_cast<sockaddr*>(&address), length);
    getsockname(bound, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return bound;
}

class WebTest : public EngineFixture {
protected:
    // Runs frames until `result` resolves; a worker thread answers, so
    // this waits for it (bounded), it does not time anything.
    template <class T>
    bool settle(const AsyncResult<T>& result)
    {
        for (int i = 0; i < 5000 && !result.ready(); ++i) {
            frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return result.ready();
    }
};

TEST_F(WebTest, AGetIsAnsweredOnTheMainThreadInAFrame)
{
    httplib::Server server;
    server.Get("/check", [](const httplib::Request&, httplib::Response& res) { res.set_content("online", "text/plain"); });
    int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });
    while (!server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    WebRequests web(engine);
    auto mainThread = std::this_thread::get_id();
    std::thread::id resolvedOn;
    auto result = web.get("http://127.0.0.1:" + std::to_string(port) + "/check");
    engine.addFrameService("probe", [&] {
        if (result.ready() && resolvedOn == std::thread::id())
            resolvedOn = std::this_thread::get_id();
    });
    ASSERT_TRUE(settle(result));
    EXPECT_TRUE(result.value().ok());
    EXPECT_EQ(result.value().status, 200);
    EXPECT_EQ(result.value().body, "online");
    frames(1);
    EXPECT_EQ(resolvedOn, mainThread);

    auto missing = web.get("http://127.0.0.1:" + std::to_string(port) + "/nothing");
    ASSERT_TRUE(settle(missing));
    EXPECT_EQ(missing.value().status, 404);
    EXPECT_FALSE(missing.value().ok());
    server.stop();
    serving.join();
}

TEST_F(WebTest, FailuresResolveWithAnError)
{
    WebRequests web(engine);
    // A port nobody listens on: bind one without listening, note it, close it.
    int port = 0;
    close(bindLoopback(port));
    auto refused = web.get("http://127.0.0.1:" + std::to_string(port) + "/", std::chrono::milliseconds(2000));
    auto bad = web.get("ftp://example.com/file");
    ASSERT_TRUE(settle(refused));
    ASSERT_TRUE(settle(bad));
    EXPECT_FALSE(refused.value().ok());
    EXPECT_FALSE(refused.value().error.empty());
    EXPECT_EQ(bad.value().error, "not a web address: ftp://example.com/file");
}

// Accepts one connection and answers a header byte every 50 ms, so that no
// single read of the client ever waits long enough to time out.
class TricklingServer {
public:
    TricklingServer()
    {
        listener = bindLoopback(port);
        listen(listener, 1);
        serving = std::thread([this] { trickle(); });
    }
    ~TricklingServer()
    {
        stopping = true;
        shutdown(listener, SHUT_RDWR);
        serving.join();
        close(listener);
    }
    int port = 0;

private:
    void trickle()
    {
        int connection = accept(listener, nullptr, nullptr);
        if (connection < 0)
            return;
        const std::string header = "HTTP/1.1 200 OK\r\nX-Slow: ";
        for (char c : header)
            send(connection, &c, 1, MSG_NOSIGNAL);
        while (!stopping && send(connection, "a", 1, MSG_NOSIGNAL) == 1)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        close(connection);
    }
    int listener = -1;
    std::atomic<bool> stopping = false;
    std::thread serving;
};

TEST_F(WebTest, AnAnswerThatNeverEndsResolvesAsTimedOutAndFreesItsWorker)
{
    TricklingServer server;
    auto web = std::make_unique<WebRequests>(engine);
    auto slow = web->get("http://127.0.0.1:" + std::to_string(server.port) + "/", std::chrono::milliseconds(300));
    ASSERT_TRUE(settle(slow));
    EXPECT_EQ(slow.value().error, "timed out");
    EXPECT_FALSE(slow.value().ok());
    // Going away cuts the connection instead of waiting for the server.
    web.reset();
}

TEST_F(WebTest, OnlyWebAddressesAreOpened)
{
    struct Case {
        const char* url;
        bool opened;
    };
    const Case cases[] = {
        {"https://example.com/privacy", true},
        {"http://example.com", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://", false},
        {"https://example.com/a b", false},
        {"https://example.com/\n--flag", false},
        {"-https://example.com", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine.openPage(c.url), c.opened) << c.url;
    EXPECT_EQ(openedPages, (std::vector<std::string>{"https://example.com/privacy", "http://example.com"}));
}

} // namespace
} // namespace engine::testing
