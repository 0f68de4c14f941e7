// The client library against a real backend service on loopback: completions
// only inside processCompletions, guest resume across restarts, linking,
// database calls, live queries with reconnection, remote values, analytics.
#include "backend/BackendClient.h"

#include <gtest/gtest.h>

#include <thread>

#include "TestDatabase.h"
#include "backend/BackendCore.h"
#include "backend/HttpService.h"
#include "backend/HttpTransport.h"

namespace backend {
namespace {

// Each test gets its own SQLite store with a core and an HTTP service on top, and reaches them
// through clients from makeClient. Tests may also look into the store directly, or take the
// service down and bring it back under a living client.
class BackendClientTest : public testing::Test {
protected:
    void SetUp() override
    {
        CALLBREAK_OPEN_TEST_DATABASE(database, testing_support::DatabaseKind::sqlite);
        storage::Status status;
        store = storage::openStore(database->address(), status);
        ASSERT_TRUE(store) << status.message;
        core = std::make_unique<backendserver::BackendCore>(*store, provider, &provider);
        ASSERT_TRUE(core->start());
        // Port 0 lets the system choose, so tests running side by side do not collide;
        // service->port() tells the number.
        startService(0);
    }

    // Starts a new service on the present core. Pass 0 for any free port, or an earlier port to
    // come back where existing clients still look, since a client keeps the address it was made
    // with.
    void startService(int port)
    {
        // The assignment destroys any previous service before the new one is started, so the two
        // never compete for one port.
        service = std::make_unique<backendserver::HttpService>(*core);
        backendserver::HttpSettings settings;
        settings.host = "127.0.0.1";
        settings.port = port;
        settings.threads = 16;
        settings.keepAliveInterval = std::chrono::milliseconds(100);
        std::string error;
        ASSERT_TRUE(service->start(settings, error)) << error;
    }

    // Stands for a server restart: what the old core held only in memory is gone, while the store
    // keeps its data. It leaves no service behind, so startService must follow before a client can
    // connect.
    void restartCore()
    {
        service.reset(); // it refers to the core it served
        core = std::make_unique<backendserver::BackendCore>(*store, provider, &provider);
        ASSERT_TRUE(core->start());
    }

    // Takes the port from the running service, so one must have been started. The short first
    // retry delay keeps the tests that interrupt the service quick.
    std::unique_ptr<BackendClient> makeClient(const std::string& sessionFile = "")
    {
        auto transport = std::make_unique<HttpTransport>("http://127.0.0.1:" + std::to_string(service->port()));
        transport->firstRetryDelay = std::chrono::milliseconds(20);
        return std::make_unique<BackendClient>(std::move(transport), ClientSettings{sessionFile});
    }

    // Runs frames until `done` holds; generous bound, no timing luck.
    static bool pumpUntil(BackendClient& client, const std::function<bool()>& done)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            // Completions run before the condition is tested, so there is at least one round even
            // if the condition already holds.
            client.processCompletions();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    // Uses non-fatal checks because it returns a value; when no outcome arrives it fails the test
    // and returns a default user.
    CurrentUser signIn(BackendClient& client)
    {
        std::optional<Outcome<CurrentUser>> outcome;
        client.signInAnonymously([&](const Outcome<CurrentUser>& result) { outcome = result; });
        EXPECT_TRUE(pumpUntil(client, [&] { return outcome.has_value(); }));
        EXPECT_TRUE(outcome && outcome->ok()) << (outcome && outcome->error ? outcome->error->text() : "");
        return outcome ? outcome->value : CurrentUser{};
    }

    bool setNode(BackendClient& client, const std::string& path, const std::string& json)
    {
        std::optional<Outcome<bool>> outcome;
        client.database().child(path).setRawJson(json, [&](const Outcome<bool>& result) { outcome = result; });
        // The order matters: after a timeout the outcome is empty, and the && stops before it is
        // read.
        return pumpUntil(client, [&] { return outcome.has_value(); }) && outcome->ok();
    }

    // The order of these members is deliberate for their end: they are destroyed from last to
    // first, so the service goes before the core, and the core before the provider and store it
    // refers to.
    std::unique_ptr<testing_support::TestDatabase> database;
    std::unique_ptr<storage::Store> store;
    // Also used by the tests themselves to issue identity tokens that the core will accept.
    backendserver::StandInIdentityProvider provider{"client-test-signing-key"};
    std::unique_ptr<backendserver::BackendCore> core;
    std::unique_ptr<backendserver::HttpService> service;
};

TEST_F(BackendClientTest, CompletionsRunOnlyInsideProcessCompletionsOnTheCallingThread)
{
    auto client = makeClient();
    bool called = false;
    std::thread::id calledOn;
    client->signInAnonymously([&](const Outcome<CurrentUser>& outcome) {
        called = true;
        calledOn = std::this_thread::get_id();
        EXPECT_TRUE(outcome.ok());
    });
    // The worker has finished once the user is known, yet nothing ran.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Sleeps without calling processCompletions, so a callback that ran in this time would have
    // come from another thread and be caught by the check on `called`.
    while (!client->currentUser() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(client->currentUser());
    EXPECT_FALSE(called);
    ASSERT_TRUE(pumpUntil(*client, [&] { return called; }));
    EXPECT_EQ(calledOn, std::this_thread::get_id());
    EXPECT_TRUE(client->currentUser()->isAnonymous);
}

TEST_F(BackendClientTest, AGuestWhoStartsAgainIsTheSameAccountUntilSignOut)
{
    // Kept in the test's own database folder. The first two clients share the file as two runs of
    // the game would.
    std::string sessionFile = database->folder() + "/session.json";
    std::string uid;
    {
        auto first = makeClient(sessionFile);
        uid = signIn(*first).uid;
        ASSERT_TRUE(setNode(*first, "Users/" + uid, R"({"name":"G-4321","chips":10000})"));
    }
    auto second = makeClient(sessionFile);
    EXPECT_EQ(signIn(*second).uid, uid);
    std::optional<Outcome<nlohmann::json>> node;
    second->database().child("Users").child(uid).getValue([&](const auto& result) { node = result; });
    ASSERT_TRUE(pumpUntil(*second, [&] { return node.has_value(); }));
    ASSERT_TRUE(node->ok());
    EXPECT_EQ(node->value["chips"], 10000);

    // Takes effect at once, without a completion to wait for, and also ends what the session file
    // would resume: the third client gets a new uid from the same file.
    second->signOut();
    EXPECT_FALSE(second->currentUser());
    auto third = makeClient(sessionFile);
    EXPECT_NE(signIn(*third).uid, uid);
}

// One identity token serves three clients. The first links it to its guest account, the second is
// refused because it is taken, and the third, with no account before, signs in with it and arrives
// at the first one's uid.
TEST_F(BackendClientTest, LinkKeepsTheUidAndReportsAlreadyLinked)
{
    auto first = makeClient();
    auto second = makeClient();
    std::string uid = signIn(*first).uid;
    signIn(*second);
    std::string idToken = provider.issue("ria@example.org", "Ria", "https://p/r.png", std::time(nullptr));

    std::optional<Outcome<CurrentUser>> linked;
    first->linkWithIdToken(idToken, [&](const auto& result) { linked = result; });
    ASSERT_TRUE(pumpUntil(*first, [&] { return linked.has_value(); }));
    ASSERT_TRUE(linked->ok());
    EXPECT_EQ(linked->value.uid, uid);
    EXPECT_FALSE(first->currentUser()->isAnonymous);
    EXPECT_EQ(first->currentUser()->displayName, "Ria");

    std::optional<Outcome<CurrentUser>> refused;
    second->linkWithIdToken(idToken, [&](const auto& result) { refused = result; });
    ASSERT_TRUE(pumpUntil(*second, [&] { return refused.has_value(); }));
    ASSERT_FALSE(refused->ok());
    EXPECT_EQ(refused->error->code, "already-linked");
    // A refused link leaves the second client signed in as the guest it was.
    EXPECT_TRUE(second->currentUser()->isAnonymous);

    auto fresh = makeClient();
    std::optional<Outcome<CurrentUser>> signedIn;
    fresh->signInWithIdToken(idToken, [&](const auto& result) { signedIn = result; });
    ASSERT_TRUE(pumpUntil(*fresh, [&] { return signedIn.has_value(); }));
    EXPECT_EQ(signedIn->value.uid, uid);
}

TEST_F(BackendClientTest, LiveQueryUpdatesStopAfterUnsubscribeAndSurviveAServerRestart)
{
    auto client = makeClient();
    std::string uid = signIn(*client).uid;
    std::vector<nlohmann::json> answers;
    // Asks for the ten users with the highest xp. Each answer is kept whole, so the test can look
    // at both how many came and what they held.
    int subscription = client->database()
                           .child("Users")
                           .orderByChild("xp")
                           .limitToLast(10)
                           .subscribeValueChanged([&](const Outcome<nlohmann::json>& answer) {
                               ASSERT_TRUE(answer.ok());
                               answers.push_back(answer.value);
                           });
    ASSERT_TRUE(pumpUntil(*client, [&] { return answers.size() == 1; }));
    // The first answer comes without any change in the data, and is empty because signing in alone
    // writes nothing under Users.
    EXPECT_TRUE(answers[0].empty());

    ASSERT_TRUE(setNode(*client, "Users/" + uid, R"({"name":"Me","xp":12})"));
    ASSERT_TRUE(pumpUntil(*client, [&] { return answers.size() == 2; }));
    // An answer is a list of entries, each with the child's data under "value", so [0] is the only
    // user here.
    EXPECT_EQ(answers[1][0]["value"]["xp"], 12);

    // Read before restartCore, which destroys the service that knows it. The client goes on using
    // this port, so the new service must listen there.
    int port = service->port();
    restartCore();
    startService(port);
    ASSERT_TRUE(setNode(*client, "Users/" + uid, R"({"name":"Me","xp":13})"));
    // Waits for the content and not for a third answer, since a query that connects again may
    // deliver the old value, xp 12, before the new one.
    ASSERT_TRUE(pumpUntil(*client, [&] { return !answers.empty() && answers.back()[0]["value"]["xp"] == 13; }));

    client->unsubscribe(subscription);
    // Counted after unsubscribing, so that the write of xp 14 is the only thing that could still
    // add an answer.
    std::size_t seen = answers.size();
    ASSERT_TRUE(setNode(*client, "Users/" + uid, R"({"name":"Me","xp":14})"));
    client->processCompletions();
    EXPECT_EQ(answers.size(), seen);
}

TEST_F(BackendClientTest, DefaultsAnswerUntilAnActivationSucceeds)
{
    ASSERT_TRUE(store->setConfig("config_sign_up_coins", "12500").ok());
    // The stored text is a JSON string, quotes included, and not a number; getLong is still
    // expected to give 60.
    ASSERT_TRUE(store->setConfig("day1", "\"60\"").ok());
    auto client = makeClient();
    // The service holds other values for the first two keys and none for freeCoins, so after
    // activation the results are 12500, 60 and still 100.
    client->setDefaults({{"config_sign_up_coins", 10000}, {"day1", 50}, {"freeCoins", 100}});
    EXPECT_EQ(client->lastFetchStatus(), LastFetchStatus::noFetchYet);
    EXPECT_EQ(client->getLong("config_sign_up_coins"), 10000);

    std::optional<Outcome<bool>> fetched;
    client->fetch(std::chrono::seconds(0), [&](const auto& result) { fetched = result; });
    ASSERT_TRUE(pumpUntil(*client, [&] { return fetched.has_value(); }));
    EXPECT_TRUE(fetched->ok());
    EXPECT_EQ(client->lastFetchStatus(), LastFetchStatus::success);
    // A fetch only brings the values in; reads go on giving the default until activate puts them
    // to use.
    EXPECT_EQ(client->getLong("config_sign_up_coins"), 10000) << "not active before activate";

    std::optional<bool> activated;
    client->activate([&](bool result) { activated = result; });
    ASSERT_TRUE(pumpUntil(*client, [&] { return activated.has_value(); }));
    EXPECT_TRUE(*activated);
    EXPECT_EQ(client->getLong("config_sign_up_coins"), 12500);
    EXPECT_EQ(client->getLong("day1"), 60);
    EXPECT_EQ(client->getLong("freeCoins"), 100);
    // A key with neither a default nor a fetched value reads as zero.
    EXPECT_EQ(client->getLong("unknown"), 0);

    service->stop();
    // Without this the wait below would end at once on the outcome of the first fetch.
    fetched.reset();
    client->fetch(std::chrono::seconds(0), [&](const auto& result) { fetched = result; });
    ASSERT_TRUE(pumpUntil(*client, [&] { return fetched.has_value(); }));
    EXPECT_FALSE(fetched->ok());
    EXPECT_EQ(client->lastFetchStatus(), LastFetchStatus::failure);
    EXPECT_EQ(client->lastFetchFailureReason(), FetchFailureReason::error);
    EXPECT_EQ(client->getLong("config_sign_up_coins"), 12500) << "the last activated values stay";
}

TEST_F(BackendClientTest, EventsLoggedBeforeSignInAreSentAfterIt)
{
    auto client = makeClient();
    client->logEvent("AnonymousLogin");
    signIn(*client);
    client->logEvent("Mute", {{"on", 1}});
    // logEvent gives no completion to wait for, so the test asks the store itself until both names
    // have been counted.
    ASSERT_TRUE(pumpUntil(*client, [&] {
        auto counts = store->eventCounts();
        return counts.ok() && counts.value.size() == 2;
    }));
    EXPECT_EQ(store->eventCounts().value,
              (std::vector<std::pair<std::string, std::int64_t>>{{"AnonymousLogin", 1}, {"Mute", 1}}));
}

// In all 251 good Mute events are logged, 250 in the loop and one after the bad events, along with
// 100 Profile_Open events carrying 100 x 1024 = 102400 bytes of notes. The counts must come out
// exact, which shows that nothing was dropped or sent twice when the events were split up.
TEST_F(BackendClientTest, ManyEventsGoInBatchesTheServiceTakesAndABadOneSpoilsNone)
{
    auto client = makeClient();
    for (int i = 0; i < 250; ++i)
        client->logEvent("Mute", {{"on", i % 2}});
    // Together well over one request body's limit.
    for (int i = 0; i < 100; ++i)
        client->logEvent("Profile_Open", {{"note", std::string(1024, 'x')}});
    // None of these four may be counted: a name with spaces, a name of 101 characters, parameters
    // that are an array, and a note of 70 KiB. The third would show as a 252nd Mute, the others as
    // extra names.
    client->logEvent("has spaces");
    client->logEvent(std::string(101, 'a'));
    client->logEvent("Mute", nlohmann::json::array({1}));
    client->logEvent("Edit_Profile", {{"note", std::string(70 * 1024, 'x')}});
    // Refused by the service alone, in the middle of a batch.
    client->logEvent("Change_Avatar", {{"note", std::string("a\0b", 3)}});
    // A good event behind the refused one; it makes up the 251st Mute only if the rest of that
    // batch still gets in.
    client->logEvent("Mute", {{"on", 1}});
    signIn(*client);
    client->logEvent("Sign_Out");
    // Sign_Out was logged last, so its count shows that the earlier events have had their turn. A
    // bad event stored under its own name would make four entries, and the wait would run out.
    ASSERT_TRUE(pumpUntil(*client, [&] {
        auto counts = store->eventCounts();
        return counts.ok() && counts.value.size() == 3 && counts.value[2].second == 1;
    }));
    EXPECT_EQ(store->eventCounts().value, (std::vector<std::pair<std::string, std::int64_t>>{
                                              {"Mute", 251}, {"Profile_Open", 100}, {"Sign_Out", 1}}));
}

TEST_F(BackendClientTest, EventsLoggedWhileTheServiceIsDownAreSentWhenItIsBack)
{
    auto client = makeClient();
    signIn(*client);
    // Noted while the service still runs, so that it can return to the address the client knows.
    int port = service->port();
    service->stop();
    client->logEvent("Mute", {{"on", 1}});
    client->logEvent("Mute", {{"on", 0}});
    // Both attempts fail before the service comes back.
    std::optional<Outcome<nlohmann::json>> read;
    // This read serves as a marker: its failure tells the test that the client has really met the
    // dead service, and only then is the service started again.
    client->database().child("Users").getValue([&](const auto& result) { read = result; });
    ASSERT_TRUE(pumpUntil(*client, [&] { return read.has_value(); }));
    ASSERT_FALSE(read->ok());
    startService(port);
    client->logEvent("Show_Leaderboard");
    ASSERT_TRUE(pumpUntil(*client, [&] {
        auto counts = store->eventCounts();
        return counts.ok() && counts.value.size() == 2;
    }));
    // Mute must be exactly 2: the events held back are neither lost nor counted again by a
    // repeated attempt.
    EXPECT_EQ(store->eventCounts().value,
              (std::vector<std::pair<std::string, std::int64_t>>{{"Mute", 2}, {"Show_Leaderboard", 1}}));
}

} // namespace
} // namespace backend
