// The live leaderboard stream over real HTTP: the current answer at once,
// then a new one whenever the top changes, always equal to a plain sort.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <random>
#include <thread>

#include "BackendFixture.h"
#include "RawHttp.h"

namespace backendserver {
namespace {

using LiveQuery = BackendFixture;

// Reads one event stream on a thread of its own and keeps every "data:"
// payload it delivers.
class StreamReader {
public:
    // The thread captures copies of `token` and `query`, because callers pass temporaries that are
    // gone once the constructor returns.
    StreamReader(int port, const std::string& token, const std::string& query)
        : client("127.0.0.1", port), thread([this, token, query] { run(token, query); })
    {
    }
    ~StreamReader()
    {
        // The flag is looked at only when data arrives, so the join lasts until the next chunk,
        // the end of the stream or the 30-second read time-out.
        stopping = true;
        thread.join();
    }

    // Waits (generously) until the last event satisfies `wanted`.
    bool waitFor(const std::function<bool(const nlohmann::json&)>& wanted)
    {
        // The predicate runs under the lock and looks at the newest event only. An event that is
        // already there satisfies it at once, and events in between may go by unseen, so a caller
        // can wait for a final state without knowing how many events lead to it.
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
        // The `Accept` header is what asks for a stream, as opposed to a single answer.
        httplib::Headers headers{{"Authorization", "Bearer " + token}, {"Accept", "text/event-stream"}};
        client.set_read_timeout(30, 0);
        // This call blocks for the whole life of the stream, which is why it has a thread of its
        // own.
        client.Get(("/v1/db/Users?" + query).c_str(), headers,
                   [this](const httplib::Response& response) {
                       responseStatus = response.status;
                       return true;
                   },
                   [this](const char* data, std::size_t length) {
                       // Chunk borders need not match event borders. After "data: [1]\n\ndata: ["
                       // the loop takes one event and leaves "data: [" in the buffer for the next
                       // chunk to complete.
                       buffer.append(data, length);
                       for (auto end = buffer.find("\n\n"); end != std::string::npos; end = buffer.find("\n\n")) {
                           std::string event = buffer.substr(0, end);
                           buffer.erase(0, end + 2);
                           auto dataLine = event.find("data: ");
                           // Blocks without a data line are dropped and do not count as events.
                           if (dataLine == std::string::npos)
                               continue;
                           std::lock_guard lock(mutex);
                           // The 6 skips "data: "; all that follows in the block is parsed as one
                           // JSON value.
                           events.push_back(nlohmann::json::parse(event.substr(dataLine + 6)));
                           arrived.notify_all();
                       }
                       // Returning false makes httplib abandon the request, which ends `run` and
                       // lets the destructor's join return.
                       return !stopping.load();
                   });
    }

    httplib::Client client;
    std::atomic<bool> stopping{false};
    std::atomic<int> responseStatus{0};
    // Touched by the reader thread alone, so it needs no lock; `events` is shared with the test
    // thread and is guarded by `mutex`.
    std::string buffer;
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<nlohmann::json> events;
    // Declared last because members are initialised in declaration order: the thread uses the
    // client, the mutex and the rest as soon as it starts.
    std::thread thread;
};

// Keeps the order of the answer, so comparing the result checks the ranking as well as the
// membership. An empty answer gives an empty vector.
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
    // The guests have signed in but written no profile, so the opening event must be an empty
    // list. Seeing it first also proves that the stream is open before the writes begin.
    ASSERT_TRUE(reader.waitFor([](const nlohmann::json& answer) { return answer.empty(); }));

    // A fixed seed gives the same sequence of writes on each run.
    std::mt19937 random(3);
    std::map<std::string, int> xpByUid;
    for (int write = 0; write < 50; ++write) {
        const Signed& player = players[random() % players.size()];
        // Gives -5 to 34, so negative scores and ties between players come up. The cast comes
        // before the subtraction because the generator's type is unsigned and would wrap below
        // zero.
        int xp = static_cast<int>(random() % 40) - 5;
        ASSERT_EQ(call("PUT", "/v1/db/Users/" + player.uid, player.token,
                       nlohmann::json{{"name", "p"}, {"xp", xp}}.dump())
                      .status,
                  200);
        // The map is the test's own model: it holds the latest score of each player who has
        // written, and the expected order is worked out from it.
        xpByUid[player.uid] = xp;
        const std::vector<std::string> wanted = topTenByXp(xpByUid);
        // A write may leave the order as it was. The newest event then already matches, so the
        // test waits for a state and does not count events.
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
    // (The stream may have opened before the top showed A's write.)
    const std::size_t before = reader.count();
    ASSERT_EQ(call("PUT", "/v1/db/Users/" + b.uid, b.token, R"({"name":"B","xp":9})").status, 200);
    // Waiting here keeps B's arrival and its later rename apart, so that they cannot be merged
    // into one event and upset the count.
    ASSERT_TRUE(reader.waitFor([&](const nlohmann::json& answer) { return keys(answer) == std::vector{b.uid}; }));
    // Changes below the top one do not reach a limit-1 stream.
    ASSERT_EQ(call("PUT", "/v1/db/Users/" + a.uid, a.token, R"({"name":"A","xp":6})").status, 200);
    // The score stays 9 and only the name changes: an event is due when the top entry's content
    // changes, even if its key and rank do not.
    ASSERT_EQ(call("PUT", "/v1/db/Users/" + b.uid, b.token, R"({"name":"B2","xp":9})").status, 200);
    ASSERT_TRUE(reader.waitFor([&](const nlohmann::json& answer) { return answer[0]["value"]["name"] == "B2"; }));
    // The two are B passing A and B's rename. A's step from 5 to 6 stays below 9 and must add
    // none.
    EXPECT_EQ(reader.count(), before + 2);
}

TEST_P(LiveQuery, BadLiveQueriesAreRefusedAndStoppingEndsStreams)
{
    Signed a = signInGuest();
    httplib::Headers headers{{"Authorization", "Bearer " + a.token}, {"Accept", "text/event-stream"}};
    // One above the limit of 10 that the other streams here use.
    auto refused = client->Get("/v1/db/Users?orderBy=xp&limitToLast=11", headers);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 400);
    // The same query with a permitted limit but no token, so only the missing session can explain
    // the refusal.
    auto unauthenticated = client->Get("/v1/db/Users?orderBy=xp&limitToLast=10", {{"Accept", "text/event-stream"}});
    ASSERT_TRUE(unauthenticated);
    EXPECT_EQ(unauthenticated->status, 401);

    StreamReader reader(service->port(), a.token, "orderBy=xp&limitToLast=10");
    // Any first event will do; it shows that the stream is established before the service is
    // stopped under it.
    ASSERT_TRUE(reader.waitFor([](const nlohmann::json&) { return true; }));
    service->stop(); // returns only once the stream has ended
}

TEST_P(LiveQuery, StreamsAreCappedPerUserOnlyAndEachGetsEveryChange)
{
    // 33 guests with 4 streams each: far past the 16 workers, and past any
    // share of them the streams once held.
    std::vector<Signed> guests;
    // Holding the clients here keeps their 132 connections open; erasing one closes its socket.
    std::vector<std::unique_ptr<RawHttp>> streams;
    for (int guest = 0; guest < 33; ++guest) {
        guests.push_back(signInGuest());
        for (int i = 0; i < 4; ++i) {
            streams.push_back(std::make_unique<RawHttp>(service->port()));
            ASSERT_TRUE(streams.back()->send(RawHttp::liveQueryRequest(guests.back().token)));
        }
    }
    // This also uses up each stream's opening event, so that the next `nextEvent` on it returns
    // the change made below.
    for (auto& stream : streams)
        ASSERT_TRUE(stream->nextEvent()) << "each opens with the current top";

    RawHttp fifth(service->port());
    ASSERT_TRUE(fifth.send(RawHttp::liveQueryRequest(guests.front().token)));
    // The status line is all that is checked, so reading stops at the end of the head.
    ASSERT_TRUE(fifth.readUntil("\r\n\r\n"));
    EXPECT_EQ(fifth.received().rfind("HTTP/1.1 429", 0), 0u) << "a fifth of one user's is refused";

    // A new user has no streams yet, so its success shows that the cap counts per user and not
    // over the 132 already open.
    Signed other = signInGuest();
    RawHttp otherStream(service->port());
    ASSERT_TRUE(otherStream.send(RawHttp::liveQueryRequest(other.token)));
    ASSERT_TRUE(otherStream.nextEvent()) << "another player still gets a live leaderboard";
    ASSERT_EQ(call("PUT", "/v1/db/Users/" + other.uid, other.token, R"({"name":"O","xp":1})").status, 200);
    for (std::size_t i = 0; i < streams.size(); ++i) {
        auto event = streams[i]->nextEvent();
        ASSERT_TRUE(event) << "stream " << i;
        // Nobody else has written a profile, so the top is exactly this one key.
        EXPECT_EQ(keys(*event), std::vector{other.uid}) << "stream " << i;
    }

    // A closed stream gives its place back (once the service has seen it go).
    streams.erase(streams.begin());
    // The erased stream was the first guest's, leaving that user three of four. Each refused
    // attempt closes its own connection at the end of the pass and waits 200 ms at most, so the
    // loop gives up after about 20 seconds.
    std::optional<nlohmann::json> reopened;
    for (int attempt = 0; attempt < 100 && !reopened; ++attempt) {
        RawHttp again(service->port());
        ASSERT_TRUE(again.send(RawHttp::liveQueryRequest(guests.front().token)));
        reopened = again.nextEvent(std::chrono::milliseconds(200));
    }
    ASSERT_TRUE(reopened);
    // The reopened stream starts with the top as it is now, not with the empty one its predecessor
    // opened with.
    EXPECT_EQ(keys(*reopened), std::vector{other.uid});
}

TEST_P(LiveQuery, AStreamEndsWithALastEventWhenItsSessionExpires)
{
    Signed player = signInGuest();
    RawHttp stream(service->port());
    ASSERT_TRUE(stream.send(RawHttp::liveQueryRequest(player.token)));
    // Taking the opening event first proves that the session was accepted, and leaves the expiry
    // event as the next one.
    ASSERT_TRUE(stream.nextEvent());
    // Moves the clock that the fixture gives the service 366 days ahead, so the session runs out
    // without any real waiting.
    now += 366LL * 24 * 3600;
    auto last = stream.nextEvent();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->value("error", ""), "unauthenticated");
    // `nextEvent` returns only the data, so the event's type has to be looked up in the raw bytes.
    EXPECT_NE(stream.received().find("event: error\n"), std::string::npos);
    EXPECT_TRUE(stream.readUntilClosed()) << "and the stream ends";
}

TEST_P(LiveQuery, ASlowReaderIsCutOffWhileOthersKeepUp)
{
    // The bound holds more than one event, as it does in service: the next
    // event may come before the write of the one before has been seen to end.
    restartService([](HttpSettings& http) { http.streamBacklogBytes = 64 * 1024; });
    Signed writer = signInGuest();
    // With a receive buffer this small and nobody reading, the connection soon takes no more, and
    // unsent events pile up on the service's side.
    RawHttp slow(service->port(), 4096);
    ASSERT_TRUE(slow.send(RawHttp::liveQueryRequest(writer.token)));
    // Uses the same user's token as the slow stream, so being cut off must be a matter of the
    // connection and not of the user.
    StreamReader fast(service->port(), writer.token, "orderBy=xp&limitToLast=10");
    ASSERT_TRUE(fast.waitFor([](const nlohmann::json&) { return true; }));

    // Every change is a large event that the slow reader never takes.
    std::vector<Signed> players;
    for (int i = 0; i < 10; ++i)
        players.push_back(signInGuest());
    // A full top of ten such names makes an event of a little over 40,000 bytes. One fits into the
    // 65,536-byte backlog; two waiting together do not.
    const std::string longName(4000, 'n');
    for (int change = 0; change < 200; ++change) {
        // The players take turns, so changes 0, 10 and 20 belong to the first. The score rises
        // with each change, so whoever wrote last is on top, which is the last entry of the
        // answer.
        const Signed& player = players[static_cast<std::size_t>(change) % players.size()];
        ASSERT_EQ(call("PUT", "/v1/db/Users/" + player.uid, player.token,
                       nlohmann::json{{"name", longName}, {"xp", change}}.dump())
                      .status,
                  200);
        // Waiting after each write paces the test to the fast reader, so that only the slow one
        // can fall behind.
        ASSERT_TRUE(fast.waitFor([&](const nlohmann::json& answer) {
            return !answer.empty() && answer.back()["value"]["xp"] == change;
        })) << "the fast reader has every change, change " << change;
    }
    EXPECT_TRUE(slow.readUntilClosed()) << "the slow one was cut off";
    // 200 events of ten 4,000-character names come to about 8,000,000 bytes; receiving less shows
    // that the stream ended early.
    EXPECT_LT(slow.received().size(), 200u * 10 * longName.size()) << "before it was sent everything";
}

INSTANTIATE_TEST_SUITE_P(Adapters, LiveQuery,
                         testing::Values(testing_support::DatabaseKind::sqlite,
                                         testing_support::DatabaseKind::postgresql),
                         backendTestName);

} // namespace
} // namespace backendserver

namespace backendserver {
namespace {

// Two services on one PostgreSQL database, each with a store of its own,
// as two server processes would have.
class SharedDatabase : public BackendFixture {
protected:
    // A skip or a fatal failure in the base set-up only returns from that function, so it must be
    // checked here before `database` and the rest are used.
    void SetUp() override
    {
        BackendFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        storage::Status status;
        secondStore = storage::openStore(database->address(), status);
        ASSERT_TRUE(secondStore) << status.message;
        BackendSettings settings;
        // Both services read the same test clock, so a session has the same age on either.
        settings.clock = [this] { return now.load(); };
        secondCore = std::make_unique<BackendCore>(*secondStore, provider, &provider, settings);
        ASSERT_TRUE(secondCore->start());
        second = std::make_unique<HttpService>(*secondCore);
        HttpSettings http;
        http.host = "127.0.0.1";
        http.port = 0;
        std::string error;
        ASSERT_TRUE(second->start(http, error)) << error;
        secondClient = std::make_unique<httplib::Client>("127.0.0.1", second->port());
    }
    void TearDown() override
    {
        // Null when the set-up ended early. The second service stops before the base class takes
        // down what it shares with the first.
        if (second)
            second->stop();
        BackendFixture::TearDown();
    }

    // The order matters for destruction, which runs backwards: the client, then the service, then
    // the core it refers to, then the store under that core.
    std::unique_ptr<storage::Store> secondStore;
    std::unique_ptr<BackendCore> secondCore;
    std::unique_ptr<HttpService> second;
    std::unique_ptr<httplib::Client> secondClient;
};

TEST_P(SharedDatabase, AWriteThroughOneServiceReachesTheOthersStreams)
{
    Signed player = signInGuest(); // a session made through the first...
    RawHttp stream(second->port()); // ...opens a stream on the second
    ASSERT_TRUE(stream.send(RawHttp::liveQueryRequest(player.token)));
    auto first = stream.nextEvent();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->empty());
    for (int xp = 1; xp <= 3; ++xp) {
        ASSERT_EQ(call("PUT", "/v1/db/Users/" + player.uid, player.token,
                       nlohmann::json{{"name", "P"}, {"xp", xp}}.dump())
                      .status,
                  200);
        // `nextEvent` returns the oldest event not yet taken, so the score check below fails if a
        // write is reported twice or an old state is sent again.
        auto event = stream.nextEvent();
        ASSERT_TRUE(event) << "write " << xp;
        EXPECT_EQ(keys(*event), std::vector{player.uid});
        EXPECT_EQ((*event)[0]["value"]["xp"], xp);
    }
}

TEST_P(SharedDatabase, SessionsProfilesRemoteValuesAndAnalyticsWorkThroughEither)
{
    Signed player = signInGuest();
    const std::string path = "/v1/db/Users/" + player.uid;
    ASSERT_EQ(callOn(*secondClient, "PUT", path, player.token, R"({"name":"P","xp":5})").status, 200);
    auto read = call("GET", path, player.token);
    EXPECT_EQ(read.status, 200);
    EXPECT_EQ(read.body, nlohmann::json::parse(R"({"name":"P","xp":5})"));

    ASSERT_TRUE(store->setConfig("day1", "75").ok()); // as an operator command would
    auto config = callOn(*secondClient, "GET", "/v1/config");
    // The value was set as the text "75" and comes back as a JSON number.
    EXPECT_EQ(config.body["values"]["day1"], 75);

    ASSERT_EQ(callOn(*secondClient, "POST", "/v1/analytics", player.token, R"({"events":[{"name":"Mute"}]})").status,
              200);
    ASSERT_EQ(call("POST", "/v1/analytics", player.token, R"({"events":[{"name":"Mute"}]})").status, 200);
    auto counts = store->eventCounts();
    ASSERT_TRUE(counts.ok());
    // One event went in through each service, and the first one's store sees the sum: 1 + 1 = 2.
    EXPECT_EQ(counts.value, (std::vector<std::pair<std::string, std::int64_t>>{{"Mute", 2}}));
}

INSTANTIATE_TEST_SUITE_P(Adapters, SharedDatabase, testing::Values(testing_support::DatabaseKind::postgresql),
                         backendTestName);

} // namespace
} // namespace backendserver
