// The backend's rules called directly, without HTTP: the session cache, the
// leaderboard's sort key and the rate limits.
#include <gtest/gtest.h>

#include <memory>

#include "TestDatabase.h"
#include "backend/BackendCore.h"
#include "backend/Crypto.h"

namespace backendserver {
namespace {

class BackendCoreTest : public testing::TestWithParam<testing_support::DatabaseKind> {
protected:
    static constexpr const char* signingKey = "test-signing-key-not-a-secret";

    void SetUp() override
    {
        CALLBREAK_OPEN_TEST_DATABASE(database, GetParam());
        storage::Status status;
        store = storage::openStore(database->address(), status);
        ASSERT_TRUE(store) << status.message;
    }

    void startCore(BackendSettings settings = {})
    {
        settings.clock = [this] { return now; };
        core = std::make_unique<BackendCore>(*store, provider, &provider, settings);
        ASSERT_TRUE(core->start());
    }

    // A new guest's "Authorization" header value, and its uid.
    std::pair<std::string, std::string> signInGuest(const std::string& address = "127.0.0.1")
    {
        Reply answer = core->signInAnonymously("", address);
        EXPECT_EQ(answer.status, 200) << answer.body;
        return {"Bearer " + answer.body.value("token", ""), answer.body.value("uid", "")};
    }

    // The status authenticate() answers with: 200 for a session it accepts.
    int authenticationStatus(const std::string& authorization)
    {
        auto result = core->authenticate(authorization);
        if (auto* refused = std::get_if<Reply>(&result))
            return refused->status;
        return 200;
    }

    std::unique_ptr<testing_support::TestDatabase> database;
    std::unique_ptr<storage::Store> store;
    StandInIdentityProvider provider{signingKey};
    std::int64_t now = 1'800'000'000;
    std::unique_ptr<BackendCore> core;
};

// A session the cache holds is still checked: once it is gone from storage
// it is refused when the cache's trust in it has run out, and once it has
// expired it is refused at once.
TEST_P(BackendCoreTest, CachedSessionsThatWereRemovedOrExpiredAreRefused)
{
    struct Case {
        const char* what;
        std::int64_t cacheSeconds;
        bool removeFromStorage;
        std::int64_t later;
    };
    const Case cases[] = {
        {"removed, cache trusts for 0 s", 0, true, 0},
        {"removed, cache trusts for 60 s", 60, true, 60},
        {"expired, cache trusts for 60 s", 60, false, 365LL * 24 * 3600},
    };
    for (const Case& test : cases) {
        BackendSettings settings;
        settings.sessionCacheSeconds = test.cacheSeconds;
        startCore(settings);
        auto [authorization, uid] = signInGuest();
        ASSERT_EQ(authenticationStatus(authorization), 200) << test.what;
        if (test.removeFromStorage) {
            ASSERT_TRUE(store->removeSession(sha256Hex(authorization.substr(7))).ok());
        }
        now += test.later;
        EXPECT_EQ(authenticationStatus(authorization), 401) << test.what;
        // A fresh session still works: only the one that is gone is refused.
        EXPECT_EQ(authenticationStatus(signInGuest().first), 200) << test.what;
    }
}

// Where `uid` stands in the leaderboard's answer, lowest first; -1 if absent.
std::ptrdiff_t rank(const Reply& leaderboard, const std::string& uid)
{
    for (std::size_t i = 0; i < leaderboard.body.size(); ++i)
        if (leaderboard.body[i].value("key", "") == uid)
            return static_cast<std::ptrdiff_t>(i);
    return -1;
}

// The profile keeps xp as a 32-bit whole number: a number with a whole value
// is that number whatever its notation, and one outside the range is refused.
TEST_P(BackendCoreTest, XpWithAWholeValueIsThatNumberAndOneOutOfRangeIsRefused)
{
    struct Case {
        const char* xp;
        int status;
        // The xp the answer repeats, and whether it ranks over a rival's 99.
        nlohmann::json stored;
        bool ranksOverRival;
    };
    const Case cases[] = {
        {"100", 200, 100, true},
        {"100.0", 200, 100, true},
        {"1e2", 200, 100, true},
        {"1.5e3", 200, 1500, true},
        {"-0.0", 200, 0, false},
        {"2147483647", 200, 2147483647, true},
        {"-2147483648", 200, -2147483648LL, false},
        // Not a whole number: kept as written, and ranked below every whole one.
        {"100.5", 200, 100.5, false},
        {"2147483648", 400, nullptr, false},
        {"-2147483649", 400, nullptr, false},
        {"3e9", 400, nullptr, false},
        {"1e300", 400, nullptr, false},
        {"9223372036854775808", 400, nullptr, false},
        {"18446744073709551616", 400, nullptr, false},
    };
    startCore();
    const std::string rival = signInGuest().second;
    ASSERT_EQ(core->writeNode(rival, "Users/" + rival, R"({"xp":99})").status, 200);
    for (const Case& test : cases) {
        const std::string uid = signInGuest().second;
        Reply written = core->writeNode(uid, "Users/" + uid, std::string(R"({"name":"P","xp":)") + test.xp + "}");
        ASSERT_EQ(written.status, test.status) << test.xp << ": " << written.body;
        Reply leaderboard = core->query("Users", "xp", "100");
        ASSERT_EQ(leaderboard.status, 200);
        if (test.status != 200) {
            EXPECT_EQ(written.body.value("error", ""), "bad-request") << test.xp;
            EXPECT_EQ(rank(leaderboard, uid), -1) << test.xp << " was stored";
            continue;
        }
        EXPECT_EQ(written.body["xp"], test.stored) << test.xp;
        EXPECT_EQ(written.body["xp"].is_number_integer(), test.stored.is_number_integer()) << test.xp;
        EXPECT_EQ(rank(leaderboard, uid) > rank(leaderboard, rival), test.ranksOverRival) << test.xp;
        // Out of the way of the next case's ranking.
        ASSERT_EQ(core->writeNode(uid, "Users/" + uid, "{}").status, 200);
    }
}

TEST_P(BackendCoreTest, NewAccountsAreLimitedPerClientAddress)
{
    BackendSettings settings;
    settings.accountsPerAddress = RateLimit::perMinute(2);
    startCore(settings);
    const std::string address = "192.0.2.1";
    auto [first, uid] = signInGuest(address);
    signInGuest(address);
    Reply third = core->signInAnonymously("", address);
    EXPECT_EQ(third.status, 429);
    EXPECT_EQ(third.body.value("error", ""), "rate-limited");
    EXPECT_EQ(third.retryAfterSeconds, 30);
    // So is an account made by an ID token.
    const std::string idToken = provider.issue("asha@example.org", "Asha", "", now);
    EXPECT_EQ(core->signInWithIdToken(nlohmann::json{{"idToken", idToken}}.dump(), address).status, 429);
    // Resuming makes no account, another address has its own allowance, and
    // loopback clients (this machine's) are not limited.
    Reply resumed = core->signInAnonymously(first, address);
    EXPECT_EQ(resumed.status, 200);
    EXPECT_EQ(resumed.body.value("uid", ""), uid);
    EXPECT_EQ(core->signInAnonymously("", "192.0.2.2").status, 200);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(core->signInAnonymously("", "127.0.0.1").status, 200);
    now += 30;
    EXPECT_EQ(core->signInWithIdToken(nlohmann::json{{"idToken", idToken}}.dump(), address).status, 200);
}

TEST_P(BackendCoreTest, AnalyticsBatchesAreLimitedPerAccount)
{
    BackendSettings settings;
    settings.analyticsPerAccount = RateLimit::perMinute(3);
    startCore(settings);
    const std::string batch = R"({"events":[{"name":"Mute"}]})";
    const std::string uid = signInGuest().second;
    const std::string other = signInGuest().second;
    // One guest's batches, from addresses that change: the account is held back.
    for (const char* address : {"192.0.2.1", "192.0.2.2", "192.0.2.3"})
        EXPECT_EQ(core->logEvents(uid, batch, address).status, 200);
    Reply refused = core->logEvents(uid, batch, "192.0.2.4");
    EXPECT_EQ(refused.status, 429);
    EXPECT_EQ(refused.body.value("error", ""), "rate-limited");
    EXPECT_EQ(refused.retryAfterSeconds, 20);
    EXPECT_EQ(core->logEvents(other, batch, "192.0.2.1").status, 200);
    now += 20;
    EXPECT_EQ(core->logEvents(uid, batch, "192.0.2.1").status, 200);
    auto counts = store->eventCounts();
    ASSERT_TRUE(counts.ok());
    EXPECT_EQ(counts.value, (std::vector<std::pair<std::string, std::int64_t>>{{"Mute", 5}}));
}

INSTANTIATE_TEST_SUITE_P(Adapters, BackendCoreTest,
                         testing::Values(testing_support::DatabaseKind::sqlite,
                                         testing_support::DatabaseKind::postgresql),
                         [](const testing::TestParamInfo<testing_support::DatabaseKind>& kind) {
                             return std::string(testing_support::kindName(kind.param));
                         });

} // namespace
} // namespace backendserver
