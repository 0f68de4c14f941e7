// The document database over real HTTP: own-node reads and writes, the
// access rules, every refused input, and the ordered query.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "BackendFixture.h"
#include "account/User.h"

namespace backendserver {
namespace {

using DatabaseApi = BackendFixture;

TEST_P(DatabaseApi, ProfileRecordRoundTripsAndWritesReplaceTheWholeNode)
{
    Signed player = signInGuest();
    Callbreak::User user;
    user.userId = player.uid;
    user.name = "G-52017";
    user.xp = 730;
    user.CheckLevel();
    user.chips = 10000;
    ASSERT_EQ(call("PUT", "/v1/db/Users/" + player.uid, player.token, user.toJsonText()).status, 200);

    Callbreak::User loaded;
    auto node = call("GET", "/v1/db/Users/" + player.uid, player.token);
    ASSERT_EQ(node.status, 200);
    // Reading the answer into a second User and comparing the two covers both directions, writing
    // the record and reading it.
    ASSERT_TRUE(loaded.readFrom(node.body));
    EXPECT_EQ(loaded, user);
    // Comparing the users would not notice a key that readFrom ignores, so the number of keys is
    // checked too. It has to follow when the record gains or loses a field.
    EXPECT_EQ(node.body.size(), 13u);

    // A write does not merge: after this body the other twelve keys are gone.
    ASSERT_EQ(call("PUT", "/v1/db/Users/" + player.uid, player.token, R"({"name":"only"})").status, 200);
    EXPECT_EQ(call("GET", "/v1/db/Users/" + player.uid, player.token).body, nlohmann::json::parse(R"({"name":"only"})"));
}

// Sends a table of requests that must fail and then reads the owner's node once. Both players have
// a node and a live session, so a 403 is about access rights and not about a missing node or
// sign-in.
TEST_P(DatabaseApi, RefusedRequestsGetTheirErrorAndChangeNothing)
{
    Signed owner = signInGuest();
    Signed other = signInGuest();
    const std::string original = R"({"name":"Owner","xp":5})";
    ASSERT_EQ(call("PUT", "/v1/db/Users/" + owner.uid, owner.token, original).status, 200);
    ASSERT_EQ(call("PUT", "/v1/db/Users/" + other.uid, other.token, R"({"name":"Other","xp":1})").status, 200);

    // `what` names the case in a failure message, the next four fields make the request, and the
    // last two are the expected answer.
    struct Case {
        const char* what;
        std::string method;
        std::string path;
        std::string token;
        std::string body;
        int status;
        const char* error;
    };
    const std::string ownNode = "/v1/db/Users/" + owner.uid;
    // The order of the server's checks shows in the errors. Paths such as Users/a%20b are not the
    // caller's node either, yet they answer bad-path and not forbidden, so the path's form is
    // checked before its owner. The dot-dot path would lead to the other player's node if it were
    // resolved, and the encoded slash would lead to the owner's own. The oversized body is 65536
    // letters plus 11 characters of JSON around them, 65547 bytes, just over 64 KiB.
    const Case cases[] = {
        {"no token", "PUT", ownNode, "", "{}", 401, "unauthenticated"},
        {"unknown token", "PUT", ownNode, std::string(64, 'f'), "{}", 401, "unauthenticated"},
        {"another user's node", "PUT", ownNode, other.token, R"({"xp":1})", 403, "forbidden"},
        {"read another user's node", "GET", ownNode, other.token, "", 403, "forbidden"},
        {"node above a user", "PUT", "/v1/db/Users", owner.token, "{}", 403, "forbidden"},
        {"deeper than a user", "PUT", ownNode + "/xp", owner.token, "{}", 403, "forbidden"},
        {"another top-level node", "GET", "/v1/db/Config", owner.token, "", 403, "forbidden"},
        {"whole Users node", "GET", "/v1/db/Users", owner.token, "", 403, "forbidden"},
        {"malformed JSON", "PUT", ownNode, owner.token, R"({"xp": )", 400, "malformed-json"},
        {"array body", "PUT", ownNode, owner.token, "[1,2]", 400, "not-an-object"},
        {"text body", "PUT", ownNode, owner.token, "\"hi\"", 400, "not-an-object"},
        {"empty body", "PUT", ownNode, owner.token, "", 400, "malformed-json"},
        {"over 64 KiB", "PUT", ownNode, owner.token,
         R"({"name":")" + std::string(64 * 1024, 'x') + R"("})", 413, "too-large"},
        {"U+0000 in a text", "PUT", ownNode, owner.token, R"({"name":"a\u0000b"})", 400, "bad-request"},
        {"U+0000 in a nested key", "PUT", ownNode, owner.token, R"({"p":[{"k\u0000":1}]})", 400, "bad-request"},
        {"dot in path", "PUT", "/v1/db/Users/" + owner.uid + ".json", owner.token, "{}", 400, "bad-path"},
        {"dot-dot segment", "GET", "/v1/db/Users/../Users/" + other.uid, owner.token, "", 400, "bad-path"},
        {"empty segment", "GET", "/v1/db/Users//" + owner.uid, owner.token, "", 400, "bad-path"},
        {"encoded space", "GET", "/v1/db/Users/a%20b", owner.token, "", 400, "bad-path"},
        {"encoded slash", "PUT", "/v1/db/Users%2F" + owner.uid, owner.token, "{}", 400, "bad-path"},
        {"quote in path", "GET", "/v1/db/Users/x'--", owner.token, "", 400, "bad-path"},
        {"unknown endpoint", "GET", "/v1/nothing", owner.token, "", 404, "not-found"},
    };
    for (const auto& c : cases) {
        auto answer = call(c.method, c.path, c.token, c.body);
        EXPECT_EQ(answer.status, c.status) << c.what;
        EXPECT_EQ(answer.error(), c.error) << c.what;
        EXPECT_TRUE(answer.body.contains("message")) << c.what;
    }
    // One read covers all the cases: had a write such as {} or {"xp":1} got through, the original
    // text would not come back.
    EXPECT_EQ(call("GET", ownNode, owner.token).body, nlohmann::json::parse(original));
}

TEST_P(DatabaseApi, QueryShowsOnlyPublicFieldsInAscendingXp)
{
    Signed a = signInGuest();
    Signed b = signInGuest();
    Signed c = signInGuest();
    // The three records hold chips, avatarUrl and userId besides the public fields, and those must
    // be missing from the query's answer. Their xp values are written out of order, 10, 50, 30, so
    // the answer has to be sorted.
    ASSERT_EQ(call("PUT", "/v1/db/Users/" + a.uid, a.token, R"({"name":"A","xp":10,"chips":99,"avatarId":2})").status, 200);
    ASSERT_EQ(call("PUT", "/v1/db/Users/" + b.uid, b.token, R"({"name":"B","xp":50,"avatarUrl":"x"})").status, 200);
    ASSERT_EQ(call("PUT", "/v1/db/Users/" + c.uid, c.token, R"({"name":"C","xp":30,"userId":"secret"})").status, 200);

    auto answer = call("GET", "/v1/db/Users?orderBy=xp&limitToLast=10", a.token);
    ASSERT_EQ(answer.status, 200) << answer.body;
    // Comparing the whole array fails on a leaked field as well as on a wrong order. The order of
    // keys inside an object does not matter to this comparison.
    EXPECT_EQ(answer.body, nlohmann::json::parse(
                               "[{\"key\":\"" + a.uid + R"(","value":{"name":"A","xp":10,"avatarId":2}},)" +
                               "{\"key\":\"" + c.uid + R"(","value":{"name":"C","xp":30}},)" +
                               "{\"key\":\"" + b.uid + R"(","value":{"name":"B","xp":50}}])"));

    // The limit keeps the highest values but leaves them ascending: 30 and 50 remain, and the best
    // player comes last.
    auto two = call("GET", "/v1/db/Users?orderBy=xp&limitToLast=2", a.token);
    ASSERT_EQ(two.body.size(), 2u);
    EXPECT_EQ(two.body[1]["key"], b.uid);
}

TEST_P(DatabaseApi, BadQueriesAreRefused)
{
    Signed player = signInGuest();
    // Both parameters are required, xp is the only ordering tried here that is not refused, and
    // the limit must be a number in range: 0 and 101 are refused, while 10 is served above.
    const char* queries[] = {"orderBy=name&limitToLast=10", "orderBy=xp&limitToLast=0", "orderBy=xp&limitToLast=101",
                             "orderBy=xp&limitToLast=ten", "orderBy=xp&limitToLast=", "orderBy=xp",
                             "limitToLast=10"};
    for (const char* query : queries) {
        auto answer = call("GET", std::string("/v1/db/Users?") + query, player.token);
        EXPECT_EQ(answer.status, 400) << query;
        EXPECT_EQ(answer.error(), "bad-query") << query;
    }
    // A correct query without a token is still refused, so public fields are shown to signed-in
    // players only.
    EXPECT_EQ(call("GET", "/v1/db/Users?orderBy=xp&limitToLast=10").status, 401);
}

// Checks the server's ordering against topTenByXp, a plain sort kept in the test, after each of 60
// writes. With 14 players and a limit of ten, later answers must also leave the lowest ones out.
TEST_P(DatabaseApi, QueryEqualsTheTopTenOfAPlainSortAfterRandomWrites)
{
    std::vector<Signed> players;
    for (int i = 0; i < 14; ++i)
        players.push_back(signInGuest());
    // The fixed seed gives the same sequence of players and xp values in each run, though the uids
    // are new.
    std::mt19937 random(5);
    std::map<std::string, int> xpByUid;
    for (int write = 0; write < 60; ++write) {
        const Signed& player = players[random() % players.size()];
        // The values run from -10 to 39: a remainder of 0 gives -10 and 49 gives 39. The cast
        // comes before the subtraction because the remainder is unsigned, and 3 - 10 would wrap
        // round instead of giving -7. So narrow a range makes ties likely, which brings the order
        // by uid into play.
        int xp = static_cast<int>(random() % 50) - 10;
        ASSERT_EQ(call("PUT", "/v1/db/Users/" + player.uid, player.token,
                       nlohmann::json{{"name", "n"}, {"xp", xp}}.dump())
                      .status,
                  200);
        // Later writes overwrite the player's entry, as they do on the server. Players who have
        // not written yet are absent here and have no node there.
        xpByUid[player.uid] = xp;

        const std::vector<std::string> wanted = topTenByXp(xpByUid);

        auto answer = call("GET", "/v1/db/Users?orderBy=xp&limitToLast=10", player.token);
        std::vector<std::string> got;
        for (const auto& child : answer.body)
            got.push_back(child["key"]);
        // Stops at the first difference, so the number names the write that caused it.
        ASSERT_EQ(got, wanted) << "after write " << write;
    }
}

// Both databases must give the same answers, including the order of equal xp values, which each
// sorts by its own means.
INSTANTIATE_TEST_SUITE_P(Adapters, DatabaseApi,
                         testing::Values(testing_support::DatabaseKind::sqlite,
                                         testing_support::DatabaseKind::postgresql),
                         backendTestName);

} // namespace
} // namespace backendserver
