// The stand-in account sign-in: the chooser's accounts, a new account, the
// cancel button, the token request against the backend's stand-in provider,
// and how each answer of the provider ends the sign-in.
#include "services/StandInAccountProvider.h"

#include "EngineFixture.h"
#include "TestBackend.h"
#include "services/AccountChooser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace services {
namespace {

// Plays the sign-in as a user would: it opens the account chooser, presses its buttons, types into
// its form and waits for the outcome in one shared optional. The provider under test sends its
// token request to a test backend, so a finished sign-in has passed through a real request. Other
// tests skip the dialog and call the checks for new details, the reading of token replies and the
// saved account list directly. The frames must be advanced by the tests, since clicks, dialogs and
// answers take effect as the engine runs.
class StandInAccountProviderTest : public engine::testing::EngineFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(backend.ok()) << backend.error();
        engine.registerScene("Start", [](engine::Node&) {});
        engine.loadScene("Start");
        provider.configure({"client", true});
    }

    // Runs one frame, after which either the chooser is open or an immediate refusal has arrived
    // in the result.
    void begin()
    {
        provider.signIn([this](const SignInResult& outcome) { result = outcome; });
        frames(1);
    }
    void press(const std::string& path)
    {
        ASSERT_TRUE(engine.clickObject(path)) << path;
        frames(1);
    }
    // The field is clicked first so that it has the focus when the typed text arrives.
    void type(const std::string& field, const std::string& text)
    {
        press(field);
        engine.pushInput({engine::InputEvent::Type::TextTyped, {}, text});
        frames(1);
    }
    // The token answer comes over the network after an unknown number of frames, so this keeps the
    // engine running until the callback has set the result.
    bool waitForResult()
    {
        return gametest::pumpUntil(engine, [this] { return result.has_value(); });
    }

    gametest::TestBackend backend;
    DeviceAccounts accounts;
    // Built from the backend's address and the account list, so it must be declared after both; it
    // is also destroyed before them.
    StandInAccountProvider provider{engine, backend.address(), accounts, DialogStyle{}};
    std::optional<SignInResult> result;
};

TEST_F(StandInAccountProviderTest, ANewAccountGetsAnIdTokenTheBackendAccepts)
{
    begin();
    press("AccountChooser/List/AddAccount");
    type("AccountChooser/Form/DisplayName", "Asha");
    type("AccountChooser/Form/Email", "Asha@Example.org");
    press("AccountChooser/Form/Next");
    ASSERT_TRUE(waitForResult());
    ASSERT_TRUE(result->succeeded());
    EXPECT_EQ(result->account->displayName, "Asha");
    EXPECT_EQ(result->account->email, "Asha@Example.org");
    // The address keeps its capitals as typed, but the user id is built from the lower-case form,
    // so different spellings lead to the same user.
    EXPECT_EQ(result->account->userId, "idp:asha@example.org");
    EXPECT_EQ(engine.findObject("AccountChooser"), nullptr);

    auto client = backend.otherDevice();
    std::optional<backend::Outcome<backend::CurrentUser>> signedIn;
    client->signInWithIdToken(result->account->idToken, [&](const auto& outcome) { signedIn = outcome; });
    // The second client delivers its answers only when its completions are processed, so that has
    // to happen in each round of the wait.
    ASSERT_TRUE(gametest::pumpUntil(engine, [&] {
        client->processCompletions();
        return signedIn.has_value();
    }));
    EXPECT_TRUE(signedIn->ok());
    EXPECT_EQ(signedIn->value.displayName, "Asha");

    // The account is offered again next time, first in the list.
    ASSERT_EQ(accounts.list().size(), 1u);
    // Without this reset the wait below would see the first sign-in's result and return at once.
    result.reset();
    begin();
    press("AccountChooser/List/Account0");
    ASSERT_TRUE(waitForResult());
    ASSERT_TRUE(result->succeeded());
    EXPECT_EQ(result->account->userId, "idp:asha@example.org");
}

TEST_F(StandInAccountProviderTest, TheCancelButtonCancels)
{
    begin();
    press("AccountChooser/List/Cancel");
    // Cancelling needs no request, so the result is there after the frame that press runs.
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->canceled);
    EXPECT_FALSE(result->succeeded());
    EXPECT_EQ(engine.findObject("AccountChooser"), nullptr);
}

TEST_F(StandInAccountProviderTest, BadDetailsAreRefusedInTheForm)
{
    begin();
    press("AccountChooser/List/AddAccount");
    type("AccountChooser/Form/DisplayName", "Bo");
    type("AccountChooser/Form/Email", "bo-at-example");
    press("AccountChooser/Form/Next");
    EXPECT_EQ(engine.findObject("AccountChooser/Form/Error")->text->text, "Enter a valid e-mail address.");
    // A refused form does not end the sign-in: the error is shown, no result is sent, and Back
    // leads to the list again.
    EXPECT_FALSE(result.has_value());
    press("AccountChooser/Form/Back");
    EXPECT_TRUE(engine.findObject("AccountChooser/List")->activeSelf());
}

TEST(NewAccountDetails, AreCheckedForANameAndAnAddress)
{
    EXPECT_EQ(newAccountProblem("Asha", "asha@example.org"), "");
    EXPECT_EQ(newAccountProblem("  ", "asha@example.org"), "Enter your name.");
    // The refused addresses are empty, lack an at sign or one of its sides, have no dot in the
    // domain, contain a space, have two at signs, or end in a dot.
    for (const char* bad : {"", "asha", "@example.org", "asha@", "asha@example", "a b@example.org", "a@b@c.org",
                            "asha@example."})
        EXPECT_EQ(newAccountProblem("Asha", bad), "Enter a valid e-mail address.") << bad;
}

TEST_F(StandInAccountProviderTest, WithoutAClientIdTheSignInFailsAtOnce)
{
    // Replaces the client id set up by the fixture with an empty one.
    provider.configure({"", true});
    begin();
    ASSERT_TRUE(result.has_value());
    ASSERT_TRUE(result->failed());
    ASSERT_EQ(result->innerErrors.size(), 1u);
    EXPECT_EQ(result->innerErrors[0].status, SignInStatus::DeveloperError);
    EXPECT_EQ(engine.findObject("AccountChooser"), nullptr);
}

TEST_F(StandInAccountProviderTest, ASecondSignInWhileOneIsOpenFails)
{
    begin();
    std::optional<SignInResult> second;
    provider.signIn([&](const SignInResult& outcome) { second = outcome; });
    frames(1);
    ASSERT_TRUE(second.has_value());
    EXPECT_TRUE(second->failed());
    // The refusal goes to the second caller only, and the first sign-in keeps its chooser.
    EXPECT_NE(engine.findObject("AccountChooser"), nullptr);
}

struct ReplyCase {
    const char* name;
    int status;
    const char* body;
    // True when the failure is expected in innerErrors. When false, the test looks for a text in
    // unexpected instead, and kind and message are not compared.
    bool innerError;
    SignInStatus kind;
    const char* message;
    // GoogleTest finds this function by its name and prints the case's name instead of its raw
    // bytes.
    friend void PrintTo(const ReplyCase& c, std::ostream* out) { *out << c.name; }
};

class TokenReply : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(TokenReply, EndsTheSignInAsTheProviderWould)
{
    const auto& c = GetParam();
    SignInResult result = readTokenReply(c.status, c.body, DeviceAccount{"Asha", "asha@example.org", ""});
    ASSERT_TRUE(result.failed());
    if (!c.innerError) {
        EXPECT_TRUE(result.innerErrors.empty());
        EXPECT_FALSE(result.unexpected.empty());
        return;
    }
    ASSERT_EQ(result.innerErrors.size(), 1u);
    EXPECT_EQ(result.innerErrors[0].status, c.kind);
    EXPECT_EQ(result.innerErrors[0].message, c.message);
}

// Status 0 means that no answer came. Error statuses lead to an inner error: 400 to
// InvalidAccount, 404 to DeveloperError and 500 to InternalError, with the default message if the
// body has none. A 200 without a readable token is an unexpected failure.
INSTANTIATE_TEST_SUITE_P(
    Replies, TokenReply,
    ::testing::Values(
        ReplyCase{"Unreachable", 0, "", true, SignInStatus::NetworkError, "the sign-in service cannot be reached"},
        ReplyCase{"Refused", 400, R"({"error":"bad-request","message":"\"email\" must be an e-mail address"})", true,
                  SignInStatus::InvalidAccount, "\"email\" must be an e-mail address"},
        ReplyCase{"SwitchedOff", 404, R"({"error":"provider-disabled","message":"off here"})", true,
                  SignInStatus::DeveloperError, "off here"},
        ReplyCase{"RefusedWithoutText", 500, "", true, SignInStatus::InternalError, signInErrorDefaultMessage},
        ReplyCase{"NoToken", 200, R"({"something":"else"})", false, SignInStatus::InternalError, ""},
        ReplyCase{"UnreadableToken", 200, R"({"idToken":"%%%.sig"})", false, SignInStatus::InternalError, ""}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(StandInAccountProviderTest, AnUnreachableProviderFailsWithANetworkError)
{
    DeviceAccounts known;
    // A remembered account puts an entry in the chooser, so the test can start the request without
    // filling in the form.
    known.remember({"Cy", "cy@example.org", ""});
    // Points at a local port where no service is expected, so the connection itself fails.
    StandInAccountProvider unreachable{engine, "http://127.0.0.1:1", known, DialogStyle{}};
    unreachable.configure({"client", true});
    unreachable.signIn([this](const SignInResult& outcome) { result = outcome; });
    frames(1);
    press("AccountChooser/List/Account0");
    ASSERT_TRUE(waitForResult());
    ASSERT_EQ(result->innerErrors.size(), 1u);
    EXPECT_EQ(result->innerErrors[0].status, SignInStatus::NetworkError);
}

// --- The device's account list --------------------------------------------------

TEST(DeviceAccounts, KeepsTheNewestFirstWithoutDuplicatesAcrossRestarts)
{
    // The process id in the name keeps test runs at the same time out of each other's file, and a
    // leftover from an earlier run is removed first.
    auto file = std::filesystem::temp_directory_path() / ("callbreak-accounts-" + std::to_string(::getpid()) + ".json");
    std::filesystem::remove(file);
    {
        // This list ends with the inner scope, so the second one below can know the accounts only
        // from the file.
        DeviceAccounts accounts(file.string());
        for (int i = 0; i < 7; ++i)
            accounts.remember({"P" + std::to_string(i), "p" + std::to_string(i) + "@example.org", ""});
        // The same address as P3 but for its capitals, so it must replace that entry and move to
        // the front under the new name, ahead of P6.
        accounts.remember({"Again", "P3@EXAMPLE.org", ""});
    }
    DeviceAccounts again(file.string());
    ASSERT_EQ(again.list().size(), DeviceAccounts::maximum);
    EXPECT_EQ(again.list()[0].displayName, "Again");
    EXPECT_EQ(again.list()[1].displayName, "P6");
    EXPECT_EQ(std::count_if(again.list().begin(), again.list().end(),
                            [](const DeviceAccount& a) { return sameEmail(a.email, "p3@example.org"); }),
              1);
    std::filesystem::remove(file);
}

} // namespace
} // namespace services
