// Sign-in over real HTTP: guest accounts and their resumption, ID-token
// sign-in through the stand-in provider, linking and its refusals.
#include <gtest/gtest.h>

#include "BackendFixture.h"

namespace backendserver {
namespace {

using AuthApi = BackendFixture;

// Signing in creates no profile. Reading the missing node gives 200 with a JSON null rather than
// 404, so a new account looks different from a refused read.
TEST_P(AuthApi, GuestSignInGivesAnAccountThatCanReadItsEmptyNode)
{
    auto answer = call("POST", "/v1/auth/anonymous");
    ASSERT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body["isAnonymous"], true);
    std::string uid = answer.body["uid"];
    std::string token = answer.body["token"];
    EXPECT_FALSE(uid.empty());
    EXPECT_EQ(token.size(), 64u);

    auto node = call("GET", "/v1/db/Users/" + uid, token);
    EXPECT_EQ(node.status, 200);
    EXPECT_TRUE(node.body.is_null());
}

TEST_P(AuthApi, GuestWithAStoredSessionResumesTheSameAccount)
{
    Signed first = signInGuest();
    ASSERT_EQ(call("PUT", "/v1/db/Users/" + first.uid, first.token, R"({"name":"G-1234","xp":40})").status, 200);

    // The same endpoint makes accounts and resumes them: a bearer token with a live session
    // selects its account, and the answer brings a new token for it.
    auto resumed = call("POST", "/v1/auth/anonymous", first.token);
    ASSERT_EQ(resumed.status, 200);
    EXPECT_EQ(resumed.body["uid"], first.uid);
    std::string second = resumed.body["token"];
    EXPECT_NE(second, first.token);
    EXPECT_EQ(call("GET", "/v1/db/Users/" + first.uid, second).body["xp"], 40);
    // The old token stays valid until it expires, so an answer lost on the
    // way does not strand the guest.
    EXPECT_EQ(call("GET", "/v1/db/Users/" + first.uid, first.token).status, 200);

    // A token of the right length that belongs to no session is not an error here. The caller gets
    // a new guest account instead.
    auto unknown = call("POST", "/v1/auth/anonymous", std::string(64, 'a'));
    ASSERT_EQ(unknown.status, 200);
    EXPECT_NE(unknown.body["uid"], first.uid);
}

TEST_P(AuthApi, ExpiredSessionsAreRefused)
{
    Signed guest = signInGuest();
    // Moves the fixture's clock, not the machine's. The core reads the time through it, so the
    // session is more than a year old for the next request.
    now += 366LL * 24 * 3600;
    auto answer = call("GET", "/v1/db/Users/" + guest.uid, guest.token);
    EXPECT_EQ(answer.status, 401);
    EXPECT_EQ(answer.error(), "unauthenticated");
}

TEST_P(AuthApi, IdTokenSignInCreatesOnceAndFindsTheAccountAgain)
{
    auto first = call("POST", "/v1/auth/idtoken", "",
                      nlohmann::json{{"idToken", idTokenFor("asha@example.org", "Asha", "https://p/a.png")}}.dump());
    ASSERT_EQ(first.status, 200) << first.body;
    EXPECT_EQ(first.body["isAnonymous"], false);
    EXPECT_EQ(first.body["displayName"], "Asha");
    EXPECT_EQ(first.body["photoUrl"], "https://p/a.png");

    // The address differs from the first only in letter case and must lead to the same account,
    // while the changed name replaces the old one.
    auto again = call("POST", "/v1/auth/idtoken", "",
                      nlohmann::json{{"idToken", idTokenFor("ASHA@example.org", "Asha R")}}.dump());
    ASSERT_EQ(again.status, 200);
    EXPECT_EQ(again.body["uid"], first.body["uid"]);
    EXPECT_EQ(again.body["displayName"], "Asha R");

    // The new name is the account's, not just this answer's.
    auto resumed = call("POST", "/v1/auth/anonymous", again.body["token"].get<std::string>());
    ASSERT_EQ(resumed.status, 200);
    EXPECT_EQ(resumed.body["uid"], first.body["uid"]);
    EXPECT_EQ(resumed.body["displayName"], "Asha R");
    // The second ID token was requested without a picture, so idTokenFor filled in its default.
    // That replaced a.png on the account just as the name was replaced.
    EXPECT_EQ(resumed.body["photoUrl"], "https://photos.example/p.png");
}

TEST_P(AuthApi, BadIdTokensAreRefused)
{
    std::string good = idTokenFor("bo@example.org");
    std::string tampered = good;
    // Swaps one character for a different one whatever it was: 'A' becomes 'B' and everything else
    // becomes 'A', so the tampered token cannot equal the good one.
    tampered[tampered.size() / 3] = tampered[tampered.size() / 3] == 'A' ? 'B' : 'A';
    StandInIdentityProvider otherKey("another-key");
    // From missing, empty and non-text values to well-formed tokens with one fault: an altered
    // character, another signing key, or an issue time two hours back. All get the same error, so
    // the answer does not tell which check failed.
    const std::string cases[] = {
        R"({})",
        R"({"idToken":""})",
        R"({"idToken":42})",
        nlohmann::json{{"idToken", "no-dot-here"}}.dump(),
        nlohmann::json{{"idToken", tampered}}.dump(),
        nlohmann::json{{"idToken", otherKey.issue("bo@example.org", "Bo", "", now)}}.dump(),
        nlohmann::json{{"idToken", provider.issue("bo@example.org", "Bo", "", now - 2 * 3600)}}.dump(),
    };
    for (const auto& body : cases) {
        auto answer = call("POST", "/v1/auth/idtoken", "", body);
        EXPECT_EQ(answer.status, 401) << body;
        EXPECT_EQ(answer.error(), "invalid-id-token") << body;
    }
}

TEST_P(AuthApi, LinkKeepsTheUidAndRefusesAnIdentityOfAnotherAccount)
{
    Signed guest = signInGuest();
    std::string token = idTokenFor("cy@example.org", "Cy", "https://p/c.png");
    auto linked = call("POST", "/v1/auth/link", guest.token, nlohmann::json{{"idToken", token}}.dump());
    ASSERT_EQ(linked.status, 200) << linked.body;
    EXPECT_EQ(linked.body["uid"], guest.uid);
    EXPECT_EQ(linked.body["isAnonymous"], false);
    EXPECT_EQ(linked.body["displayName"], "Cy");
    EXPECT_EQ(linked.body["photoUrl"], "https://p/c.png");

    // The ID token that made the link is used again. It is not used up by linking, and it now
    // signs in to the former guest's account.
    auto signIn = call("POST", "/v1/auth/idtoken", "", nlohmann::json{{"idToken", token}}.dump());
    EXPECT_EQ(signIn.body["uid"], guest.uid);

    Signed other = signInGuest();
    auto refused = call("POST", "/v1/auth/link", other.token, nlohmann::json{{"idToken", token}}.dump());
    EXPECT_EQ(refused.status, 409);
    EXPECT_EQ(refused.error(), "already-linked");
    // Resuming reads the account's state back, which shows that the refused link left it a guest.
    EXPECT_EQ(call("POST", "/v1/auth/anonymous", other.token).body["isAnonymous"], true);

    // The new address belongs to no account, so the refusal can only come from the identity the
    // guest already has. The case above is the reverse: a free account and a taken identity.
    auto second = call("POST", "/v1/auth/link", guest.token,
                       nlohmann::json{{"idToken", idTokenFor("dee@example.org")}}.dump());
    EXPECT_EQ(second.status, 409);
    EXPECT_EQ(second.error(), "has-other-identity");
    // Linking needs a session to link to, unlike signing in with the same ID token.
    EXPECT_EQ(call("POST", "/v1/auth/link", "", nlohmann::json{{"idToken", token}}.dump()).status, 401);
}

TEST_P(AuthApi, StandInProviderChecksItsInput)
{
    // The third case has an address with an at sign, so its numeric displayName is the only fault.
    // The last is JSON that breaks off.
    const char* cases[] = {R"({})", R"({"email":"no-at-sign"})", R"({"email":"a@b","displayName":5})", "[]", "{"};
    for (const char* body : cases)
        EXPECT_EQ(call("POST", "/v1/idp/token", "", body).status, 400) << body;
}

// Runs the tests above once on each kind of database, with the kind's name in the test name.
INSTANTIATE_TEST_SUITE_P(Adapters, AuthApi,
                         testing::Values(testing_support::DatabaseKind::sqlite,
                                         testing_support::DatabaseKind::postgresql),
                         backendTestName);

} // namespace
} // namespace backendserver
