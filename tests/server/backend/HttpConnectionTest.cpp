// The HTTP service's connections from outside: clients that trickle, idle,
// half-close or announce too much do not hold the service from anyone else.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "BackendFixture.h"
#include "RawHttp.h"

namespace backendserver {
namespace {

using HttpConnections = BackendFixture;

std::string signUpRequest() { return "POST /v1/auth/anonymous HTTP/1.1\r\nHost: test\r\nContent-Length: 0\r\n\r\n"; }

TEST_P(HttpConnections, TricklingBodiesHoldNoWorkerAndAreCutAtTheRequestDeadline)
{
    restartService([](HttpSettings& http) { http.requestTimeout = std::chrono::milliseconds(1500); });
    // Far more tricklers than the 16 workers, each a byte a while into a
    // 60,000-byte body.
    std::vector<std::unique_ptr<RawHttp>> tricklers;
    for (int i = 0; i < 64; ++i) {
        tricklers.push_back(std::make_unique<RawHttp>(service->port()));
        ASSERT_TRUE(tricklers.back()->send("PUT /v1/db/Users/x HTTP/1.1\r\nHost: test\r\nContent-Length: 60000\r\n\r\n{"));
    }
    auto signUp = call("POST", "/v1/auth/anonymous");
    EXPECT_EQ(signUp.status, 200) << "sign-up is served while they trickle";

    // Each keeps sending, yet its request ends at the deadline from its
    // first byte, not from its last.
    RawHttp& trickler = *tricklers.front();
    bool closed = false;
    for (int i = 0; i < 100 && !closed; ++i) {
        trickler.send(" ");
        closed = trickler.readUntilClosed(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(closed) << "a trickled request is cut off although bytes keep coming";
}

TEST_P(HttpConnections, IdleKeptAliveConnectionsLeaveTheWorkersFree)
{
    // Many more kept-alive connections than workers, each idle after one
    // request: a fresh client is answered at once, long before any of them
    // reaches its idle time-out.
    std::vector<std::unique_ptr<RawHttp>> idle;
    for (int i = 0; i < 300; ++i) {
        idle.push_back(std::make_unique<RawHttp>(service->port()));
        ASSERT_TRUE(idle.back()->send("GET /v1/config HTTP/1.1\r\nHost: test\r\n\r\n"));
    }
    for (auto& connection : idle)
        ASSERT_TRUE(connection->readUntil("{\"values\"")) << "each is answered and stays open";
    RawHttp fresh(service->port());
    ASSERT_TRUE(fresh.send(signUpRequest()));
    EXPECT_TRUE(fresh.readUntil("\"token\"", std::chrono::seconds(10)));
}

TEST_P(HttpConnections, AHalfClosedClientGetsItsAnswerAndItsWriteIsKept)
{
    Signed player = signInGuest();
    const std::string body = R"({"name":"half","xp":3})";
    RawHttp connection(service->port());
    ASSERT_TRUE(connection.send("PUT /v1/db/Users/" + player.uid + " HTTP/1.1\r\nHost: test\r\nAuthorization: Bearer " +
                                player.token + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body));
    connection.shutdownSending();
    ASSERT_TRUE(connection.readUntilClosed());
    EXPECT_EQ(connection.received().rfind("HTTP/1.1 200", 0), 0u) << connection.received();
    EXPECT_NE(connection.received().find(body), std::string::npos);
    EXPECT_EQ(call("GET", "/v1/db/Users/" + player.uid, player.token).body, nlohmann::json::parse(body));
}

TEST_P(HttpConnections, ABodyAnnouncedOverTheLimitIsRefusedBeforeItIsSent)
{
    struct Case {
        const char* name;
        std::string head;
        const char* answer;
    };
    const std::vector<Case> cases = {
        {"too large", "PUT /v1/db/Users/x HTTP/1.1\r\nHost: test\r\nContent-Length: 65537\r\n\r\n", "HTTP/1.1 413"},
        {"too large, waiting for 100-continue",
         "PUT /v1/db/Users/x HTTP/1.1\r\nHost: test\r\nExpect: 100-continue\r\nContent-Length: 1000000\r\n\r\n",
         "HTTP/1.1 413"},
        {"head too large", "GET /v1/config HTTP/1.1\r\nHost: test\r\nX-Filler: " + std::string(9000, 'a') + "\r\n\r\n",
         "HTTP/1.1 400"},
        {"not HTTP", "HELLO\r\n\r\n", "HTTP/1.1 400"},
    };
    for (const Case& c : cases) {
        RawHttp connection(service->port());
        ASSERT_TRUE(connection.send(c.head)) << c.name;
        // The body never comes: the answer and the close do not wait for it.
        EXPECT_TRUE(connection.readUntilClosed()) << c.name;
        EXPECT_EQ(connection.received().rfind(c.answer, 0), 0u) << c.name << ": " << connection.received();
    }
}

INSTANTIATE_TEST_SUITE_P(Adapters, HttpConnections, testing::Values(testing_support::DatabaseKind::sqlite),
                         backendTestName);

} // namespace
} // namespace backendserver
