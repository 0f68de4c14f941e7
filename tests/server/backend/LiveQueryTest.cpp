// The live leaderboard stream over real HTTP: the current answer at once,
// then a new one whenever the top changes, always equal to a plain sort.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <random>
#include <thread>

#include "BackendFixture.h"

namespace backendserver {
namespace {

using LiveQuery = BackendFixture;

// Reads one event stream on a thread of its own and keeps every "data:"
// payload it delivers.
class StreamReader {
public:
    StreamReader(int port, const std::string& token, const std::string& query)
        : client("127.0.0.1", port), thread([this, token, query] { run(token, query); })
    {
    }
    ~StreamReader()
    {
        stopping = true;
        thread.join();
    }

    // Waits (generously) until the last event satisfies `wanted`.
    bool waitFor(const std::function<bool(const nlohmann::json&)>& wanted)
    {
        std::unique_lock lock(mutex);
        return arrived.wait_for(lock, std::chrono::seconds(20),
                                [&] { return !events.empty() && wanted(events.back()); });
    }
    std::size_t count()
    {
        std::lock_guard lock(mutex);
        return events.size();
    }
    int status() const { return responseStatus; }

private:
    void run(const std::string& token, const std::string& query)
    {
        httplib::Headers headers{{"Authorization", "Bearer " + token}, {"Accept", "text/event-stream"}};
        client.set_read_timeout(30, 0);
        client.Get(("/v1/db/Users?" + query).c_str(), headers,
                   [this](const httplib::Response& response) {
                       responseStatus = response.status;
                       return true;
                   },
                   [this](const char* data, std::size_t length) {
                       buffer.append(data, length);
                       for (auto end = buffer.find("\n\n"); end != std::string::npos; end = buffer.find("\n\n")) {
                           std::string event = buffer.substr(0, end);
                           buffer.erase(0, end + 2);
                           auto dataLine = event.find("data: ");
                           if (dataLine == std::string::npos)
                               continue;
                           std::lock_guard lock(mutex);
                           events.push_back(nlohmann::json::parse(event.substr(dataLine + 6)));
                           arrived.notify_all();
                       }
                       return !stopping.load();
                   });
    }

    httplib::Client client;
    std::atomic<bool> stopping{false};
    std::atomic<int> responseStatus{0};
    std::string buffer;
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<nlohmann::json> events;
    std::thread thread;
};

std::vector<std::string> keys(const nlohmann::json& answer)
{
    std::vector<std::string> result;
    for (const auto& child : answer)
        result.push_back(child["key"]);
    return result;
}

TEST_P(LiveQuery, StreamAlwaysCatchesUpWithThePlainSortOfAllProfiles)
{
    std::vector<Signed> players;
    for (int i = 0; i < 15; ++i)
        players.push_back(signInGuest());
    StreamReader reader(service->port(), players[0].token, "orderBy=xp&limitToLast=10");
    ASSERT_TRUE(reader.waitFor([](const nlohmann::json& answer) { return answer.empty(); }));

    std::mt19937 random(3);
    std::map<std::string, int> xpByUid;
    for (int write = 0; write < 50; ++write) {
        const Signed& player = players[random() % players.size()];
        int xp = static_cast<int>(random() % 40) - 5;
        ASSERT_EQ(call("PUT", "/v1/db/Users/" + player.uid, player.token,
                       nlohmann::json{{"name", "p"}, {"xp", xp}}.dump())
                      .status,
                  200);
        xpByUid[player.uid] = xp;
        const std::vector<std::string> wanted = topTenByXp(xpByUid);
        ASSERT_TRUE(reader.waitFor([&](const nlohmann::json& answer) { return keys(answer) == wanted; }))
            << "after write " << write;
    }
}

TEST_P(LiveQuery, SmallerLimitSeesTheEndAndUnchangedTopSendsNothing)
{
    Signed a = signInGuest();
    Signed b = signInGuest();
    ASSERT_EQ(call("PUT", "/v1/db/Users/" + a.uid, a.token, R"({"name":"A","xp":5})").status, 200);
    StreamReader reader(service->port(), a.token, "orderBy=xp&limitToLast=1");
    ASSERT_TRUE(reader.waitFor([&](const nlohmann::json& answer) { return keys(answer) == std::vector{a.uid}; }));
    ASSERT_EQ(call("PUT", "/v1/db/Users/" + b.uid, b.token, R"({"name":"B","xp":9})").status, 200);
    ASSERT_TRUE(reader.waitFor([&](const nlohmann::json& answer) { return keys(answer) == std::vector{b.uid}; }));
    // Changes below the top one do not reach a limit-1 stream.
    ASSERT_EQ(call("PUT", "/v1/db/Users/" + a.uid, a.token, R"({"name":"A","xp":6})").status, 200);
    ASSERT_EQ(call("PUT", "/v1/db/Users/" + b.uid, b.token, R"({"name":"B2","xp":9})").status, 200);
    ASSERT_TRUE(reader.waitFor([&](const nlohmann::json& answer) { return answer[0]["value"]["name"] == "B2"; }));
    EXPECT_EQ(reader.count(), 3u);
}

TEST_P(LiveQuery, BadLiveQueriesAreRefusedAndStoppingEndsStreams)
{
    Signed a = signInGuest();
    httplib::Headers headers{{"Authorization", "Bearer " + a.token}, {"Accept", "text/event-stream"}};
    auto refused = client->Get("/v1/db/Users?orderBy=xp&limitToLast=11", headers);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 400);
    auto unauthenticated = client->Get("/v1/db/Users?orderBy=xp&limitToLast=10", {{"Accept", "text/event-stream"}});
    ASSERT_TRUE(unauthenticated);
    EXPECT_EQ(unauthenticated->status, 401);

    StreamReader reader(service->port(), a.token, "orderBy=xp&limitToLast=10");
    ASSERT_TRUE(reader.waitFor([](const nlohmann::json&) { return true; }));
    service->stop(); // returns only once the stream has ended
}

TEST_P(LiveQuery, OneUserCannotHoldTheWorkersWithStreams)
{
    // Every stream holds a worker thread: a user gets a few, and a closed
    // stream gives its place back.
    Signed a = signInGuest();
    Signed b = signInGuest();
    std::vector<std::unique_ptr<StreamReader>> streams;
    for (int i = 0; i < 4; ++i) {
        streams.push_back(std::make_unique<StreamReader>(service->port(), a.token, "orderBy=xp&limitToLast=10"));
        ASSERT_TRUE(streams.back()->waitFor([](const nlohmann::json&) { return true; }));
    }
    httplib::Headers headers{{"Authorization", "Bearer " + a.token}, {"Accept", "text/event-stream"}};
    auto fifth = client->Get("/v1/db/Users?orderBy=xp&limitToLast=10", headers);
    ASSERT_TRUE(fifth);
    EXPECT_EQ(fifth->status, 429);
    StreamReader other(service->port(), b.token, "orderBy=xp&limitToLast=10");
    EXPECT_TRUE(other.waitFor([](const nlohmann::json&) { return true; })) << "another user still streams";
    auto config = client->Get("/v1/config");
    ASSERT_TRUE(config);
    EXPECT_EQ(config->status, 200) << "and the service still answers";
    service->stop();
}

INSTANTIATE_TEST_SUITE_P(Adapters, LiveQuery,
                         testing::Values(testing_support::DatabaseKind::sqlite,
                                         testing_support::DatabaseKind::postgresql),
                         backendTestName);

} // namespace
} // namespace backendserver
