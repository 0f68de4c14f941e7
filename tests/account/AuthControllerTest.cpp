// The sign-in controller on the start screen and after it: the stored
// sign-in kind, guest and provider sign-in with every outcome, the new and
// the returning profile, the hand-over, linking in the menu, the remote
// values, the internet check and the connection kind.
#include "AuthFixture.h"

#include "account/RemoteDefaults.h"

#include <algorithm>
#include <cctype>

namespace Callbreak::testing {
namespace {

using services::NetworkReachability;

// Google Test builds a new fixture object for each test, so the backend, the fakes and the
// captured log start afresh and no test depends on another's order.
class AuthControllerTest : public AuthFixture {};

TEST_F(AuthControllerTest, WithNoStoredSignInKindTheButtonsWaitForThePlayer)
{
    start();
    frames(3);
    EXPECT_TRUE(log.contains("LoginType not found"));
    EXPECT_TRUE(buttonsShown());
    EXPECT_EQ(accountSignIn.signIns, 0);
    EXPECT_FALSE(backend.client().currentUser().has_value());
    const std::string& name = auth().user.name;
    // substr throws when its start lies past the end, so a name shorter than two characters must
    // be cut at its own size to fail the check below instead.
    std::string digits = name.substr(std::min<std::size_t>(2, name.size()));
    // Accepts "G-" and four to six digits without a leading zero: "G-1000" passes, "G-0123" and
    // "G-999" do not. The size test comes before digits[0], so an empty rest is never indexed.
    bool guestName = name.rfind("G-", 0) == 0 && digits.size() >= 4 && digits.size() <= 6 && digits[0] != '0' &&
                     std::all_of(digits.begin(), digits.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
    EXPECT_TRUE(guestName) << name;
}

// One stored preference value and whether it should lead to a guest sign-in. PrintTo gives a
// failed case a readable line in the test output.
struct StoredKindCase {
    int stored;
    bool guest;
    friend void PrintTo(const StoredKindCase& c, std::ostream* out) { *out << "LoginType " << c.stored; }
};

class StoredSignInKind : public AuthFixture, public ::testing::WithParamInterface<StoredKindCase> {};

TEST_P(StoredSignInKind, RepeatsTheStoredKindOfSignIn)
{
    // The preference is written before the scene loads, and no button is pressed afterwards, so
    // whatever sign-in follows comes from the stored value.
    startWithLoginType(GetParam().stored);
    EXPECT_TRUE(log.contains("LoginType found: " + std::to_string(GetParam().stored)));
    if (GetParam().guest) {
        ASSERT_TRUE(waitFor([this] { return auth().dataLoaded; }));
        EXPECT_EQ(auth().loginType, 0);
        EXPECT_EQ(accountSignIn.signIns, 0);
    } else {
        // The fake provider is given no answer here, so the sign-in stays pending and the loading
        // sign must still be up.
        EXPECT_EQ(accountSignIn.signIns, 1);
        EXPECT_EQ(accountSignIn.configuration.webClientId, "test-client");
        EXPECT_TRUE(accountSignIn.configuration.requestIdToken);
        EXPECT_TRUE(loadingShown());
    }
}

// 0 repeats the guest sign-in; 1 and 7 both go to the provider, so a value other than the two that
// the controller reports as loginType is covered too.
INSTANTIATE_TEST_SUITE_P(Kinds, StoredSignInKind,
                         ::testing::Values(StoredKindCase{0, true}, StoredKindCase{1, false}, StoredKindCase{7, false}));

TEST_F(AuthControllerTest, ANewGuestGetsTheSignUpChipsStoredBeforeTheHandOver)
{
    backend.setRemoteValue(signUpCoinsKey, "2500");
    start();
    // The press has to wait for the fetch: signing in earlier could create the profile before the
    // 2500 has arrived, with the 10000 that a new profile gets when no remote value is set.
    ASSERT_TRUE(waitFor([this] { return log.contains("Fetch completed successfully!"); }));
    signInAsGuest();
    EXPECT_EQ(auth().user.chips, 2500);
    // Reads the backend's own copy, not the controller's. The hand-over has not been allowed yet,
    // so the profile must have been stored before it.
    auto stored = backend.storedProfile(auth().user.userId);
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)["chips"], 2500);
    EXPECT_EQ((*stored)["userId"], auth().user.userId);
    EXPECT_TRUE(log.contains("data saved"));
}

TEST_F(AuthControllerTest, AReturningGuestKeepsItsStoredChips)
{
    std::optional<backend::Outcome<backend::CurrentUser>> first;
    // Creates the guest account through the same client the controller will use, so that a profile
    // can be put under its uid before the controller starts.
    backend.client().signInAnonymously([&](const auto& outcome) { first = outcome; });
    // The outcome arrives through the frame service that processes backend completions, so frames
    // must run before it can be read. The callbacks write to locals by reference, which is why the
    // test waits for them here.
    ASSERT_TRUE(waitFor([&] { return first.has_value(); }));
    std::string uid = first->value.uid;
    User stored;
    stored.userId = uid;
    stored.name = "Kept";
    stored.chips = 777;
    bool written = false;
    backend.client().database().child("Users").child(uid).setRawJson(stored.toJsonText(),
                                                                     [&](const auto&) { written = true; });
    ASSERT_TRUE(waitFor([&] { return written; }));

    startWithLoginType(0);
    ASSERT_TRUE(waitFor([this] { return auth().dataLoaded; }));
    // The same uid shows that the earlier guest account was taken up again; a new one would have
    // found no profile and received sign-up chips in place of 777.
    EXPECT_EQ(auth().user.userId, uid);
    EXPECT_EQ(auth().user.chips, 777);
    EXPECT_EQ(auth().user.name, "Kept");
}

TEST_F(AuthControllerTest, TheHandOverWaitsForTheAdvertisementAndHappensOnce)
{
    start();
    signInAsGuest();
    // The profile is loaded but canLoad is still unset, so even thirty frames must not leave the
    // start screen or store the sign-in kind.
    frames(30);
    EXPECT_EQ(engine.activeSceneName(), "Start");
    EXPECT_TRUE(auth().isSplash);
    EXPECT_FALSE(engine.preferences().hasKey(LoginTypeKey));

    handOver();
    EXPECT_FALSE(auth().isSplash);
    EXPECT_EQ(engine.preferences().getInt(LoginTypeKey, -1), 0);
    // More frames after the change of scene would reveal a second hand-over; the event count below
    // must likewise be exactly one.
    frames(5);
    EXPECT_EQ(engine.activeSceneName(), AuthController::menuScene);
    // The controller and its pop-up stay with the game.
    EXPECT_NE(engine.findObject("Auth/InternetPopUp"), nullptr);
    ASSERT_TRUE(waitFor([this] { return backend.eventCount("AnonymousLogin") == 1; }));
    EXPECT_EQ(backend.eventCount("GoogleLogin"), 0);
}

TEST_F(AuthControllerTest, AFailedGuestSignInShowsTheErrorAndTheButtons)
{
    // Refuses only the anonymous sign-in path, so the start-up check of the backend still passes
    // and the failure belongs to the button press.
    backend.refuse("POST", "/v1/auth/anonymous");
    start();
    press("Guest");
    EXPECT_TRUE(loadingShown());
    ASSERT_TRUE(waitFor([this] { return !errorLine().empty(); }));
    EXPECT_EQ(errorLine(), "Error: unavailable: refused by the test");
    EXPECT_TRUE(buttonsShown());
    EXPECT_FALSE(auth().dataLoaded);
}

// A provider answer with the error line the player should see and the log line that should record
// it; the two differ, as some failures show the player nothing.
struct ProviderOutcome {
    const char* name;
    services::SignInResult result;
    const char* errorLine;
    const char* logged;
    friend void PrintTo(const ProviderOutcome& c, std::ostream* out) { *out << c.name; }
};

services::SignInResult canceled()
{
    services::SignInResult result;
    result.canceled = true;
    return result;
}

// Fills the list of inner errors, the branch that logs a status and a message.
services::SignInResult failedWith(const std::string& message)
{
    services::SignInResult result;
    result.innerErrors.push_back({services::SignInStatus::NetworkError, message});
    return result;
}

// Leaves the inner errors empty and sets only the unexpected text, so the controller has no status
// to report.
services::SignInResult brokenWith(const std::string& text)
{
    services::SignInResult result;
    result.unexpected = text;
    return result;
}

class ProviderSignInOutcome : public AuthFixture, public ::testing::WithParamInterface<ProviderOutcome> {};

TEST_P(ProviderSignInOutcome, EndsOnTheStartScreenWithTheButtons)
{
    start();
    // A leftover text makes the clearing visible: without it the line would be empty before the
    // press as well.
    node("Error").text->text = "earlier line";
    press("Google");
    EXPECT_TRUE(loadingShown());
    EXPECT_EQ(errorLine(), "");
    // Put back because the press has just cleared the line. For the cases that expect an empty
    // line, only this shows that the answer itself clears it.
    node("Error").text->text = "earlier line";
    accountSignIn.answer(GetParam().result);
    // No frame runs between the answer and these checks, so the controller has to handle the
    // answer inside the call.
    EXPECT_EQ(errorLine(), GetParam().errorLine);
    EXPECT_TRUE(log.contains(GetParam().logged)) << GetParam().logged;
    EXPECT_TRUE(buttonsShown());
    EXPECT_FALSE(backend.client().currentUser().has_value());
}

// The default message is logged but gives an empty error line, unlike a message with a text of its
// own. The last argument turns each name into part of the test's name, so names must be unique and
// free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, ProviderSignInOutcome,
    ::testing::Values(ProviderOutcome{"Canceled", canceled(), "SignIn Cancelled.", "Cancelled"},
                      ProviderOutcome{"FailedWithAText", failedWith("no route to the provider"), "Failed: Try Again",
                                      "Got Error: NetworkError Message:no route to the provider"},
                      ProviderOutcome{"FailedWithTheDefaultText", failedWith(services::signInErrorDefaultMessage), "",
                                      "Got Error: NetworkError Message:services::SignInError"},
                      ProviderOutcome{"FailedWithoutAnInnerError", brokenWith("boom"), "",
                                      "Got Unexpected Exception?!?boom"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(AuthControllerTest, AProviderAccountSignsInToTheBackendWithItsIdToken)
{
    start();
    press("Google");
    // The token is issued by the test backend for this address and name, so the backend accepts it
    // when the controller passes it on.
    accountSignIn.succeed(backend.idTokenFor("asha@example.org", "Asha"), "Asha", "https://photos.example/a.png");
    EXPECT_TRUE(log.contains("SignIn With Google"));
    ASSERT_TRUE(waitFor([this] { return auth().dataLoaded; }));
    EXPECT_EQ(auth().loginType, 1);
    EXPECT_EQ(auth().user.name, "Asha");
    // The photo is kept only by linking.
    EXPECT_EQ(auth().user.avatarUrl, "");
    ASSERT_TRUE(backend.client().currentUser());
    EXPECT_FALSE(backend.client().currentUser()->isAnonymous);
    auto stored = backend.storedProfile(auth().user.userId);
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)["name"], "Asha");
    // No remote value was set in this test, so this is the default number of sign-up chips.
    EXPECT_EQ((*stored)["chips"], 10000);

    handOver();
    EXPECT_EQ(engine.preferences().getInt(LoginTypeKey, -1), 1);
    ASSERT_TRUE(waitFor([this] { return backend.eventCount("GoogleLogin") == 1; }));
}

TEST_F(AuthControllerTest, ABackendThatRefusesTheIdTokenLetsThePlayerTryAgain)
{
    start();
    press("Google");
    // The provider reports success with a token the backend did not issue, so the refusal comes
    // from the second step, the backend sign-in.
    accountSignIn.succeed("not-a-token", "Nobody");
    ASSERT_TRUE(waitFor([this] { return !errorLine().empty(); }));
    EXPECT_EQ(errorLine(), "Sign-in failed. Try again.");
    auto lines = log.lines();
    // Compares only the start of the line, so the text after the error code may change freely.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.rfind("SignIn faulted invalid-id-token", 0) == 0; }));
    EXPECT_TRUE(buttonsShown());
    EXPECT_FALSE(auth().dataLoaded);
}

TEST_F(AuthControllerTest, AnUnreadableProfileLetsThePlayerTryAgain)
{
    // Blocks reading profiles while the sign-in itself goes through, so the player has a backend
    // account but no loaded data.
    backend.refuse("GET", "/v1/db/Users/");
    start();
    press("Guest");
    ASSERT_TRUE(waitFor([this] { return !errorLine().empty(); }));
    EXPECT_EQ(errorLine(), "Could not load your profile. Try again.");
    EXPECT_TRUE(log.contains("Load Data failed"));
    EXPECT_TRUE(buttonsShown());

    // The second attempt uses the same buttons without a restart, and the old error line must be
    // gone after it succeeds.
    backend.allowEverything();
    signInAsGuest();
    EXPECT_EQ(errorLine(), "");
}

TEST_F(AuthControllerTest, ANewProfileThatCannotBeStoredLetsThePlayerTryAgain)
{
    // Reading still works and finds no profile; it is the write of the new one that fails. The
    // player sees the same line as for a failed read, and the log tells the two apart.
    backend.refuse("PUT", "/v1/db/Users/");
    start();
    press("Guest");
    ASSERT_TRUE(waitFor([this] { return !errorLine().empty(); }));
    EXPECT_EQ(errorLine(), "Could not load your profile. Try again.");
    EXPECT_TRUE(log.contains("data not saved"));
    EXPECT_TRUE(buttonsShown());
    EXPECT_FALSE(auth().dataLoaded);
}

TEST_F(AuthControllerTest, LinkingInTheMenuKeepsTheNodeAndTakesTheProviderName)
{
    start();
    signInAsGuest();
    handOver();
    std::string uid = auth().user.userId;
    // The menu scene has no sign-in buttons here, so the method is called directly. After the
    // hand-over it links the provider to the guest account instead of starting a new sign-in.
    auth().SignInGoogle();
    accountSignIn.succeed(backend.idTokenFor("bo@example.org", "Bo"), "Bo", "https://photos.example/bo.png");
    // Linking reaches the backend over several frames. The new name under the old uid is the sign
    // that the profile has been written, and the first operand guards against a missing profile.
    ASSERT_TRUE(waitFor([&] {
        auto stored = backend.storedProfile(uid);
        return stored && (*stored)["name"] == "Bo";
    }));
    auto stored = *backend.storedProfile(uid);
    EXPECT_EQ(stored["userId"], uid);
    EXPECT_EQ(stored["avatarUrl"], "https://photos.example/bo.png");
    EXPECT_EQ(auth().user.userId, uid);
    EXPECT_EQ(auth().loginType, 1);
    EXPECT_EQ(engine.preferences().getInt(LoginTypeKey, -1), 1);
    EXPECT_FALSE(backend.client().currentUser()->isAnonymous);
    ASSERT_TRUE(waitFor([this] { return backend.eventCount("GoogleLinked") == 1; }));
}

TEST_F(AuthControllerTest, LinkingAnAccountOfAnotherPlayerMarksItAlreadyLinked)
{
    std::string token = backend.idTokenFor("taken@example.org", "Taken");
    // A separate client registers the provider account first, so that it already belongs to
    // another player when this one tries to link it.
    auto other = backend.otherDevice();
    bool signedIn = false;
    other->signInWithIdToken(token, [&](const auto& outcome) { signedIn = outcome.ok(); });
    ASSERT_TRUE(waitFor([&] {
        // Only the fixture's own client is processed by the engine's frames; this one must be
        // driven by hand or its callback would not run.
        other->processCompletions();
        return signedIn;
    }));

    start();
    signInAsGuest();
    handOver();
    auth().SignInGoogle();
    accountSignIn.succeed(token, "Taken");
    ASSERT_TRUE(waitFor([this] { return auth().isAlreadyLinked; }));
    // A refused link changes nothing about the guest: the kind stays 0 and the backend user stays
    // anonymous.
    EXPECT_EQ(auth().loginType, 0);
    EXPECT_TRUE(backend.client().currentUser()->isAnonymous);
}

TEST_F(AuthControllerTest, FetchedRemoteValuesAreActivatedAndAnnounced)
{
    backend.setRemoteValue("day1", "75");
    // Loads the scene directly instead of calling start(), which runs frames and could let the
    // announcement pass before the listener is added.
    engine.loadScene("Start");
    int announced = 0;
    auth().onDataLoaded.addListener([&] { ++announced; });
    ASSERT_TRUE(waitFor([&] { return announced == 1; }));
    EXPECT_EQ(backend.client().getLong("day1"), 75);
    // day7 was not set on the backend, so its default must survive the activation of day1.
    EXPECT_EQ(backend.client().getLong("day7"), 1000);
    auto lines = log.lines();
    // Finds the first line with this prefix, or end() if there is none. The iterators are
    // comparable because all of them point into the one local copy of the log.
    auto at = [&](const std::string& prefix) {
        return std::find_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
    };
    // Only the last line needs its own check: if an earlier one were missing, its end() would not
    // be less than the next position and the comparison below would fail.
    ASSERT_NE(at("Remote data loaded and ready (last fetch time "), lines.end());
    EXPECT_LT(at("RemoteConfig configured and ready!"), at("Fetching data..."));
    EXPECT_LT(at("Fetching data..."), at("Fetch completed successfully!"));
    EXPECT_LT(at("Fetch completed successfully!"), at("Remote data loaded and ready (last fetch time "));
}

TEST_F(AuthControllerTest, AFailedFetchKeepsTheDefaults)
{
    backend.refuse("GET", "/v1/config");
    start();
    ASSERT_TRUE(waitFor([this] { return log.contains("Fetch failed for unknown reason"); }));
    EXPECT_TRUE(log.contains("Fetch encountered an error."));
    // Goes through the table of defaults itself, so an entry added there is checked without a
    // change here.
    for (const auto& entry : remoteDefaults)
        EXPECT_EQ(backend.client().getLong(entry.key), entry.value) << entry.key;
}

TEST_F(AuthControllerTest, ASecondSignInControllerRemovesItself)
{
    start();
    signInAsGuest();
    handOver();
    AuthController* first = &auth();
    // Builds a second "Auth" object while the first controller is still alive from the hand-over.
    engine.loadScene("Start");
    frames(2);
    EXPECT_EQ(AuthController::instance, first);
    EXPECT_EQ(engine.activeSceneName(), "Start");
    // The search covers the new scene only. The first controller outlived its scene and is not
    // found there, so nothing found means the second one has gone.
    EXPECT_EQ(engine.sceneRoot().find("Auth"), nullptr);
}

// --- The internet check ------------------------------------------------------

TEST_F(AuthControllerTest, TheInternetCheckAsksTheConfiguredAddressWithATimeOut)
{
    start();
    // Starting the controller sends one check by itself, without a call from the test.
    ASSERT_EQ(web.requests.size(), 1u);
    EXPECT_EQ(web.requests[0].url, backend.address() + "/");
    EXPECT_EQ(web.requests[0].timeout, std::chrono::milliseconds(10000));
    frames(1);
    EXPECT_TRUE(log.contains("Success"));
    EXPECT_TRUE(log.contains("Internet Available!"));
    EXPECT_FALSE(node("Auth/InternetPopUp").activeSelf());
}

// A web answer and whether it counts as internet. PrintTo shows the case by name.
struct CheckCase {
    const char* name;
    engine::WebResponse answer;
    bool available;
    friend void PrintTo(const CheckCase& c, std::ostream* out) { *out << c.name; }
};

class InternetAnswer : public AuthFixture, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(InternetAnswer, ShowsThePopUpOnlyWithoutInternet)
{
    // Set before start(), because the first check is sent during it.
    web.answerAtOnce = GetParam().answer;
    start();
    frames(1);
    EXPECT_EQ(node("Auth/InternetPopUp").activeSelf(), !GetParam().available);
    EXPECT_TRUE(log.contains(GetParam().available ? "Internet Available!" : "Internet Not Available"));
    // And back: a later good answer hides it.
    web.answerAtOnce = engine::WebResponse{200, "", ""};
    auth().CheckIntenet();
    frames(1);
    EXPECT_FALSE(node("Auth/InternetPopUp").activeSelf());
}

// Any answer is not enough: status 503 came from a server and still counts as no internet. Status
// 0 with an error text stands for a request that got no answer.
INSTANTIATE_TEST_SUITE_P(Answers, InternetAnswer,
                         ::testing::Values(CheckCase{"Ok", {200, "", ""}, true},
                                           CheckCase{"ErrorStatus", {503, "", ""}, false},
                                           CheckCase{"NoAnswer", {0, "", "connection refused"}, false}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(AuthControllerTest, ACheckWaitsForItsAnswerHoweverFastTheEnginesClockRuns)
{
    // The web layer bounds the request in wall time; a simulated clock that
    // races ahead (the headless game) must not count it as lost.
    web.answerAtOnce.reset();
    start();
    run(30);
    EXPECT_FALSE(log.contains("Internet Not Available"));
    EXPECT_FALSE(node("Auth/InternetPopUp").activeSelf());
    // The time-out arrives as an ordinary answer from the web layer, and only now may the pop-up
    // appear.
    web.requests[0].result.resolve({0, "", "timed out"});
    frames(2);
    EXPECT_TRUE(log.contains("Error"));
    EXPECT_TRUE(log.contains("Internet Not Available"));
    EXPECT_TRUE(node("Auth/InternetPopUp").activeSelf());
}

TEST_F(AuthControllerTest, OverlappingChecksLeaveThePopUpToTheLastAnswer)
{
    web.answerAtOnce.reset();
    start();
    auth().CheckIntenet();
    ASSERT_EQ(web.requests.size(), 2u);
    // The answers come in reverse order: the newer request succeeds first, then the older one
    // fails. The pop-up follows the answer that arrives last, not the check that was sent last.
    web.requests[1].result.resolve({200, "", ""});
    frames(1);
    EXPECT_FALSE(node("Auth/InternetPopUp").activeSelf());
    web.requests[0].result.resolve({500, "", ""});
    frames(1);
    EXPECT_TRUE(node("Auth/InternetPopUp").activeSelf());
}

// --- The connection kind -------------------------------------------------------

struct ConnectionCase {
    const char* name;
    // The reachability values reported one after another, each held for three frames.
    std::vector<NetworkReachability> frames;
    ConnectionType last;
    int switches;
    friend void PrintTo(const ConnectionCase& c, std::ostream* out) { *out << c.name; }
};

class ConnectionKind : public AuthFixture, public ::testing::WithParamInterface<ConnectionCase> {};

TEST_P(ConnectionKind, RaisesTheSwitchOncePerChange)
{
    // Starting offline keeps the kind at none until the listener is in place, so the first sight
    // of a network also happens under the count.
    reachability.now = NetworkReachability::NotReachable;
    start();
    int switches = 0;
    auth().OnNetworkSwitch.addListener([&] { ++switches; });
    for (auto reach : GetParam().frames) {
        reachability.now = reach;
        // Holding each value for several frames would expose a switch raised on every frame
        // instead of once per change.
        frames(3);
    }
    EXPECT_EQ(auth().connectionType, GetParam().last);
    EXPECT_EQ(switches, GetParam().switches);
}

constexpr auto lan = NetworkReachability::ReachableViaLocalAreaNetwork;
constexpr auto carrier = NetworkReachability::ReachableViaCarrierDataNetwork;
constexpr auto offline = NetworkReachability::NotReachable;

// In BackAndForth the first lan sets the kind without a switch, carrier makes one, offline keeps
// mobile, the second carrier is therefore no change, and the last lan makes two.
INSTANTIATE_TEST_SUITE_P(
    Changes, ConnectionKind,
    ::testing::Values(ConnectionCase{"StaysUnknownOffline", {offline}, ConnectionType::none, 0},
                      ConnectionCase{"FirstSightIsNoSwitch", {lan}, ConnectionType::wifi, 0},
                      ConnectionCase{"LanToMobileOnce", {lan, carrier, carrier}, ConnectionType::mobile, 1},
                      ConnectionCase{"MobileToLan", {carrier, lan}, ConnectionType::wifi, 1},
                      ConnectionCase{"OfflineKeepsTheLastKind", {lan, offline, lan}, ConnectionType::wifi, 0},
                      ConnectionCase{"BackAndForth", {lan, carrier, offline, carrier, lan}, ConnectionType::wifi, 2}),
    [](const auto& test) { return std::string(test.param.name); });

} // namespace
} // namespace Callbreak::testing
