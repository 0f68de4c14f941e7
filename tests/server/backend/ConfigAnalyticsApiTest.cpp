// Remote values, analytics and the game's pages over real HTTP.
#include <gtest/gtest.h>

#include "BackendFixture.h"

namespace backendserver {
namespace {

using ConfigAnalyticsApi = BackendFixture;

TEST_P(ConfigAnalyticsApi, RemoteValuesNeedNoSignIn)
{
    // Values are stored as JSON text and answered as JSON values: 12000 comes back as a number,
    // and the quoted hello as a text.
    ASSERT_TRUE(store->setConfig("config_sign_up_coins", "12000").ok());
    ASSERT_TRUE(store->setConfig("motd", "\"hello\"").ok());
    auto answer = call("GET", "/v1/config");
    ASSERT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, nlohmann::json::parse(R"({"values":{"config_sign_up_coins":12000,"motd":"hello"}})"));
}

TEST_P(ConfigAnalyticsApi, TheGamesPagesAreTextOfTheirTypeAndNeedNoSignIn)
{
    // Uses the HTTP client directly, because call() parses the body as JSON and drops the headers
    // that are checked here.
    auto root = client->Get("/");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->status, 200);
    EXPECT_EQ(root->get_header_value("Content-Type"), "text/plain");
    EXPECT_EQ(root->body, "Callbreak\n");

    auto privacy = client->Get("/privacy");
    ASSERT_TRUE(privacy);
    EXPECT_EQ(privacy->status, 200);
    EXPECT_EQ(privacy->get_header_value("Content-Type"), "text/html; charset=utf-8");
    EXPECT_TRUE(privacy->body.starts_with("<!DOCTYPE html>"));
    EXPECT_NE(privacy->body.find("<h1>Privacy</h1>"), std::string::npos);

    // Only GET serves them; the rest of the API still answers JSON.
    auto posted = call("POST", "/privacy");
    EXPECT_EQ(posted.status, 404);
    EXPECT_EQ(posted.error(), "not-found");
}

// A batch is stored whole or not at all. The refused batches below include one whose first event
// is valid, and the counts at the end show that it left nothing behind.
TEST_P(ConfigAnalyticsApi, EventBatchesAreCountedAndBadBatchesStoreNothing)
{
    Signed player = signInGuest();
    auto accepted = call("POST", "/v1/analytics", player.token,
                         R"({"events":[{"name":"AnonymousLogin"},{"name":"Mute","parameters":{"on":1}},)"
                         R"({"name":"purchased_500_coin_pack"},{"name":"Mute"}]})");
    ASSERT_EQ(accepted.status, 200) << accepted.body;
    // Counts events, not distinct names: Mute appears twice among the four.
    EXPECT_EQ(accepted.body["accepted"], 4);

    // These cover a missing or non-array list, an empty name, a name with a space, parameters that
    // are not an object, an event that is not an object, and U+0000 deep inside the parameters.
    const char* refused[] = {R"({})", R"({"events":{}})", R"({"events":[{"name":"ok"},{"name":""}]})",
                             R"({"events":[{"name":"bad name"}]})", R"({"events":[{"name":"x","parameters":[1]}]})",
                             R"({"events":[7]})", R"({"events":[{"name":"x","parameters":{"t":["\u0000"]}}]})"};
    for (const char* body : refused)
        EXPECT_EQ(call("POST", "/v1/analytics", player.token, body).status, 400) << body;
    EXPECT_EQ(call("POST", "/v1/analytics", "", R"({"events":[{"name":"Mute"}]})").status, 401);

    auto counts = store->eventCounts();
    ASSERT_TRUE(counts.ok());
    // Compares the complete list in order, so a stray "ok" or "x" from a refused batch would fail
    // here as well as a wrong count.
    EXPECT_EQ(counts.value, (std::vector<std::pair<std::string, std::int64_t>>{
                                {"AnonymousLogin", 1}, {"Mute", 2}, {"purchased_500_coin_pack", 1}}));
}

// The limits answer over HTTP as the docs say: 429 with Retry-After.
class LimitedAnalyticsApi : public BackendFixture {
protected:
    // The limits are set in the constructor because SetUp copies backendSettings when it builds
    // the core. A change made in the test body would come too late.
    LimitedAnalyticsApi()
    {
        backendSettings.analyticsPerAccount = RateLimit::perMinute(1);
        backendSettings.limitLoopback = true;
    }
};

TEST_P(LimitedAnalyticsApi, ABatchOverTheLimitIs429WithRetryAfter)
{
    Signed guest = signInGuest();
    const std::string batch = R"({"events":[{"name":"Mute"}]})";
    ASSERT_EQ(call("POST", "/v1/analytics", guest.token, batch).status, 200);
    // Sent without call(), whose ApiAnswer has no room for the Retry-After header.
    httplib::Result refused = client->Post("/v1/analytics", {{"Authorization", "Bearer " + guest.token}}, batch,
                                           "application/json");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 429);
    // One batch a minute means 60 seconds until the next. The fixture's clock stands still between
    // the two requests, so the number is exact.
    EXPECT_EQ(refused->get_header_value("Retry-After"), "60");
    EXPECT_EQ(nlohmann::json::parse(refused->body, nullptr, false).value("error", ""), "rate-limited");
}

// A derived fixture is a suite of its own to gtest and needs its own instantiation for its tests
// to run.
INSTANTIATE_TEST_SUITE_P(Adapters, LimitedAnalyticsApi,
                         testing::Values(testing_support::DatabaseKind::sqlite,
                                         testing_support::DatabaseKind::postgresql),
                         backendTestName);

INSTANTIATE_TEST_SUITE_P(Adapters, ConfigAnalyticsApi,
                         testing::Values(testing_support::DatabaseKind::sqlite,
                                         testing_support::DatabaseKind::postgresql),
                         backendTestName);

} // namespace
} // namespace backendserver
