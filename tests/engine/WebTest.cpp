// Web GET on loopback, opening pages, and the address check in front of
// both.
#include "EngineFixture.h"

#include "engine/Web.h"

#include <httplib.h>

#include <thread>

namespace engine::testing {
namespace {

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
    // A port nobody listens on: bind one, note it, close it.
    int port = 0;
    {
        httplib::Server probe;
        port = probe.bind_to_any_port("127.0.0.1");
    }
    auto refused = web.get("http://127.0.0.1:" + std::to_string(port) + "/", std::chrono::milliseconds(2000));
    auto bad = web.get("ftp://example.com/file");
    ASSERT_TRUE(settle(refused));
    ASSERT_TRUE(settle(bad));
    EXPECT_FALSE(refused.value().ok());
    EXPECT_FALSE(refused.value().error.empty());
    EXPECT_EQ(bad.value().error, "not a web address: ftp://example.com/file");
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
