// The ad placements: the start-up advertisement and the hand-over it holds
// up, the banner of each screen, interstitials, and the rewarded
// advertisement, on an SDK the test answers by hand (ManualSdk) and on the
// dummy panels.
#include "AdsFixture.h"
#include "ManualSdk.h"

#include "account/PreferenceKeys.h"
#include "ads/AdController.h"
#include "engine/Preferences.h"

namespace Callbreak {
namespace {

using Orvexa::OrvexaAds;
using Orvexa::testing::ManualSdk;
using Orvexa::testing::ManualSdkState;

// Opens a start screen that holds the controller and watches the hand-over through two callbacks:
// the first sets canLoad, the second counts nowLogin. Tests choose between the hand-driven SDK,
// where they fire each event themselves, and the dummy panels, where they press buttons.
class AdControllerTest : public Orvexa::testing::AdsFixture {
protected:
    // The start screen (scene 0) holds the controller; the menu comes next.
    void SetUp() override
    {
        // Registered first, which makes it the scene 0 that openStartScreen loads.
        engine.registerScene("Start", [this](engine::Node& root) {
            auto& controller = root.addChild("AdController").addController<AdController>();
            controller.bannerId = "menu-banner";
            controller.soloBannerId = "solo-banner";
            controller.multiplayerBannerId = "online-banner";
            controller.interstitialId = "inter";
            controller.rewardId = "reward";
            controller.signIn = {[this] { canLoad = true; }, [this] { ++nowLogin; }};
        });
        engine.registerScene("Login", [](engine::Node&) {});
    }
    // Instance is static and outlives the test. Left set, it would make the next test's controller
    // look like a second copy.
    void TearDown() override { AdController::Instance = nullptr; }

    // The bridge on the hand-driven SDK, and the start screen on it.
    void startOnManualSdk()
    {
        OrvexaAds::Setup setup;
        setup.engine = &engine;
        // The bridge owns this SDK object; the test keeps the state it was built on, fires events
        // through it and reads the calls from its journal.
        setup.sdk = std::make_unique<ManualSdk>(sdk);
        bridge = std::make_unique<OrvexaAds>(std::move(setup));
        openStartScreen();
    }
    // The bridge on the dummy panels, and the start screen on it.
    void startOnDummies()
    {
        makeBridge();
        openStartScreen();
    }
    void openStartScreen()
    {
        engine.loadScene(0);
        frames(1);
    }
    // Marks a returning player by storing a login type. A first start is set up by deleting the
    // key, not by storing another value.
    void signedInBefore() { engine.preferences().setInt(LoginTypeKey, 0); }
    // The SDK's start succeeds, and the start-up advertisement is asked for.
    void sdkStarts()
    {
        sdk.succeed();
        frames(1);
    }
    AdController& ads() { return *AdController::Instance; }
    // Empties the journal while returning it, so each check sees only the calls made since the
    // previous one.
    std::vector<std::string> takeCalls() { return std::exchange(sdk.journal->calls, {}); }

    ManualSdkState sdk;
    bool canLoad = false;
    int nowLogin = 0;
};

using Calls = std::vector<std::string>;

// With no stored login the advertisement is loaded but not shown, and both callbacks run: the
// hand-over is released and the login is asked for.
TEST_F(AdControllerTest, AFirstStartLoadsTheStartUpAdvertisementButShowsItNotAndReleasesAtOnce)
{
    startOnDummies();
    frames(1);
    EXPECT_TRUE(ads().appOpenLoaded);
    EXPECT_TRUE(canLoad);
    EXPECT_EQ(nowLogin, 1);
    EXPECT_FALSE(shown("AppOpenAd"));
}

TEST_F(AdControllerTest, AReturningPlayerSeesTheStartUpAdvertisementAndTheHandOverWaitsForItsClose)
{
    // Stored before the start screen opens, so that the controller sees a returning player from
    // the beginning.
    signedInBefore();
    startOnDummies();
    frames(1);
    EXPECT_TRUE(shown("AppOpenAd"));
    // Twice the five-second wait, to show that the time limit no longer applies once the
    // advertisement is on screen.
    run(10);
    EXPECT_FALSE(canLoad) << "the wait ended when the advertisement came";
    press("AppOpenAd/Card/Close");
    frames(1);
    EXPECT_TRUE(canLoad);
    EXPECT_EQ(nowLogin, 0);
}

// The unit is loaded only after the SDK reports success. The hand-over is still held at that
// point, as the advertisement has neither arrived nor failed.
TEST_F(AdControllerTest, StartingCallsInitWithTheShippedAppIdAndLoadsTheStartUpUnit)
{
    startOnManualSdk();
    EXPECT_EQ(takeCalls(), Calls{"init callbreak-desktop"});
    sdkStarts();
    EXPECT_EQ(takeCalls(), Calls{"appOpen load float-12028"});
    EXPECT_FALSE(canLoad);
}

// One way for the start-up advertisement to end, as a list of SDK events; the last of them is the
// one that must release the hand-over.
struct ReleaseCase {
    const char* name;
    bool returning; // a player who signed in before
    // What the SDK does, a frame after each step.
    std::vector<std::function<void(ManualSdkState&)>> steps;
};

TEST_F(AdControllerTest, EveryEndOfTheStartUpAdvertisementReleasesTheHandOverOnce)
{
    auto starts = [](ManualSdkState& s) { s.succeed(); };
    auto loads = [](ManualSdkState& s) { s.appOpen->OnAdLoaded.invoke(); };
    const ReleaseCase cases[] = {
        {"the SDK does not start", false, {[](ManualSdkState& s) { s.fail("NETWORK_UNREACHABLE"); }}},
        {"it fails to load", false, {starts, [](ManualSdkState& s) { s.appOpen->OnAdFailedToLoad.invoke("no fill"); }}},
        {"it fails to show", true, {starts, loads, [](ManualSdkState& s) { s.appOpen->OnAdShowFailed.invoke(); }}},
        {"it closes", true, {starts, loads, [](ManualSdkState& s) { s.appOpen->OnAdClosed.invoke(); }}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The old bridge goes first, because the SDK it owns was built on the state that is
        // replaced below.
        bridge.reset();
        AdController::Instance = nullptr;
        sdk = {};
        canLoad = false;
        nowLogin = 0;
        // The engine and its preferences are shared by the cases, so the login key is set or
        // deleted explicitly for each.
        if (c.returning)
            signedInBefore();
        else
            engine.preferences().deleteKey(LoginTypeKey);
        startOnManualSdk();
        for (const auto& step : c.steps) {
            // Checked before each step, so a release that comes ahead of the last event fails the
            // case.
            EXPECT_FALSE(canLoad);
            step(sdk);
            frames(1);
        }
        EXPECT_TRUE(canLoad);
        // Clears the flag and then offers two chances for a second release: six seconds, which is
        // past the five-second wait, and another close event. The flag has to stay false.
        canLoad = false;
        run(6);
        // Null where the SDK never started, as no start-up advertisement was requested then.
        if (sdk.appOpen) {
            sdk.appOpen->OnAdClosed.invoke();
            frames(1);
        }
        EXPECT_FALSE(canLoad) << "released once";
        EXPECT_EQ(nowLogin, c.returning ? 0 : 1);
    }
}

TEST_F(AdControllerTest, WithoutAStartUpAdvertisementTheHandOverIsReleasedAfterFiveSecondsOfRealTime)
{
    signedInBefore();
    startOnManualSdk();
    sdkStarts();
    // Stops scaled time, so only a wait counted in real time can still end. The two runs, 4.9 and
    // then 0.2 seconds, close in on the five-second limit from both sides.
    engine.setTimeScale(0);
    run(4.9);
    EXPECT_FALSE(canLoad);
    run(0.2);
    EXPECT_TRUE(canLoad);
    EXPECT_EQ(nowLogin, 0) << "a returning player signs in by itself";
}

// An advertisement that comes too late is still recorded as loaded, but no show call may reach the
// SDK. This is tried on the start screen and again after the scene change, which the controller
// survives.
TEST_F(AdControllerTest, AStartUpAdvertisementArrivingAfterTheWaitIsNotShown)
{
    signedInBefore();
    startOnManualSdk();
    sdkStarts();
    run(5.1);
    ASSERT_TRUE(canLoad);
    // Drops the start-up calls, so the empty journal expected below covers only what the late
    // arrivals cause.
    takeCalls();

    // Still on the start screen, and after the hand-over on the menu.
    sdk.appOpen->OnAdLoaded.invoke();
    frames(1);
    engine.loadScene("Login");
    frames(1);
    sdk.appOpen->OnAdLoaded.invoke();
    frames(1);
    EXPECT_EQ(takeCalls(), Calls{});
    EXPECT_TRUE(ads().appOpenLoaded);
}

// Opens the start screen without creating a bridge; the single frame run there is enough for the
// release.
TEST_F(AdControllerTest, WithNoBridgeAtAllTheHandOverIsReleasedAtOnce)
{
    openStartScreen();
    EXPECT_TRUE(canLoad);
    EXPECT_EQ(nowLogin, 1);
}

// The first controller outlives its scene, and the copy built on the second visit is removed. That
// visit releases the hand-over again but does not ask for the login, so nowLogin stays at 1.
TEST_F(AdControllerTest, TheStartScreenAgainReleasesAtOnceAndKeepsTheFirstController)
{
    startOnDummies();
    frames(1);
    AdController* first = AdController::Instance;
    engine.loadScene("Login");
    frames(1);
    canLoad = false;
    openStartScreen();
    frames(1);
    EXPECT_TRUE(canLoad);
    EXPECT_EQ(AdController::Instance, first);
    EXPECT_EQ(nowLogin, 1);
    EXPECT_EQ(engine.findObject("AdController"), &first->node()) << "the copy is gone";
}

// A request method paired with the create call it must lead to, unit id and placement numbers
// included.
struct BannerPlacement {
    void (AdController::*request)();
    const char* create;
};

// The cases share one bridge, so each request after the first meets the banner of the one before.
// The expected order is destroy, create, load. The game banner uses the menu's unit with the
// placement numbers of the match banners.
TEST_F(AdControllerTest, EachScreenRemovesTheBannerAndAsksForItsOwn)
{
    const BannerPlacement cases[] = {
        {&AdController::RequestMenuBanner, "banner create menu-banner 5 1"},
        {&AdController::RequestGameBanner, "banner create menu-banner 0 0"},
        {&AdController::RequestSoloBanner, "banner create solo-banner 0 0"},
        {&AdController::RequestMultiplayerBanner, "banner create online-banner 0 0"},
    };
    startOnManualSdk();
    sdkStarts();
    takeCalls();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.create);
        // Read before the request, which replaces the banner.
        bool hadBanner = bridge->bannerView() != nullptr;
        (ads().*c.request)();
        Calls expected;
        if (hadBanner)
            expected.push_back("banner destroy");
        expected.insert(expected.end(), {c.create, "banner load"});
        EXPECT_EQ(takeCalls(), expected);
    }
    ads().DestroyBanner();
    EXPECT_EQ(takeCalls(), Calls{"banner destroy"});
    EXPECT_EQ(bridge->bannerView(), nullptr);
}

// Covers both ways of having none: nothing requested, and requested but not yet arrived. The only
// call in the journal is the explicit request's load.
TEST_F(AdControllerTest, ShowingAnInterstitialWithNoneLoadedDoesNothingAndRequestsNothing)
{
    startOnManualSdk();
    sdkStarts();
    takeCalls();
    ads().ShowInterstitial();
    EXPECT_EQ(takeCalls(), Calls{});
    ads().RequestInterstitial();
    ads().ShowInterstitial();
    EXPECT_EQ(takeCalls(), Calls{"interstitial load inter"});
}

// A second request while one is ready leaves it ready. Showing it asks for the next one within the
// same call, and since that has not arrived, IsInterstitialLoaded() is false straight afterwards.
TEST_F(AdControllerTest, ALoadedInterstitialIsShownAndTheNextOneRequested)
{
    startOnManualSdk();
    sdkStarts();
    ads().RequestInterstitial();
    sdk.interstitial->OnAdLoaded.invoke();
    ads().RequestInterstitial();
    EXPECT_TRUE(ads().IsInterstitialLoaded());
    takeCalls();

    ads().ShowInterstitial();
    EXPECT_EQ(takeCalls(), (Calls{"interstitial show", "interstitial load inter"}));
    EXPECT_FALSE(ads().IsInterstitialLoaded());
}

struct MatchCloseCase {
    const char* name;
    bool loaded;
    std::function<void(ManualSdkState&)> ending; // after the show
};

// A match waits on this callback, so it must run exactly once whether the advertisement closes,
// fails to show or was never loaded. In the last case it runs within ShowInterstitial itself, with
// no frame in between.
TEST_F(AdControllerTest, TheMatchHearsTheEndOfItsInterstitialOnceHoweverItEnds)
{
    const MatchCloseCase cases[] = {
        {"closed", true, [](ManualSdkState& s) { s.interstitial->OnAdClosed.invoke(); }},
        {"failed to show", true, [](ManualSdkState& s) { s.interstitial->OnAdShowFailed.invoke(); }},
        {"none loaded", false, [](ManualSdkState&) {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bridge.reset();
        AdController::Instance = nullptr;
        sdk = {};
        startOnManualSdk();
        sdkStarts();
        MatchAds& match = ads();
        match.RequestInterstitial();
        if (c.loaded)
            sdk.interstitial->OnAdLoaded.invoke();
        EXPECT_EQ(match.IsInterstitialLoaded(), c.loaded);
        // Showing also requests the next interstitial, which can replace the client in sdk. The
        // shown one is kept here and put back below, so that the ending reaches the advertisement
        // the match is waiting for.
        auto* shownClient = sdk.interstitial;
        int closed = 0;
        match.ShowInterstitial([&] { ++closed; });
        if (c.loaded) {
            EXPECT_EQ(closed, 0);
            sdk.interstitial = shownClient;
            c.ending(sdk);
            shownClient->OnAdClosed.invoke(); // a close after the end changes nothing
            frames(2);
        }
        EXPECT_EQ(closed, 1);
    }
}

// A load is in progress until the loaded event has been handled, one frame later. After that a
// further LoadRewardAd makes no SDK call, which the single journal entry proves.
TEST_F(AdControllerTest, ARewardedAdvertisementReadyIsNotRequestedAgain)
{
    startOnManualSdk();
    sdkStarts();
    takeCalls();
    ads().LoadRewardAd();
    EXPECT_TRUE(ads().isLoading);
    EXPECT_FALSE(ads().isRewardLoaded);
    sdk.reward->OnAdLoaded.invoke();
    frames(1);
    EXPECT_TRUE(ads().isRewardLoaded);
    EXPECT_FALSE(ads().isLoading);
    ads().LoadRewardAd();
    EXPECT_EQ(takeCalls(), Calls{"reward load reward"});
}

// Both flags have to fall; isLoading left at true would describe a load that has already ended.
TEST_F(AdControllerTest, ARewardedAdvertisementThatFailsToLoadIsNeitherLoadingNorReady)
{
    startOnManualSdk();
    sdkStarts();
    ads().LoadRewardAd();
    sdk.reward->OnAdFailedToLoad.invoke("no fill");
    frames(1);
    EXPECT_FALSE(ads().isLoading);
    EXPECT_FALSE(ads().isRewardLoaded);
}

struct RewardPlay {
    const char* button;
    bool rewarded;
};

// Claiming completes with true and skipping with false. The ready flag falls as soon as the show
// begins, so each round loads again, and the vector would reveal a completion that came twice.
TEST_F(AdControllerTest, TheRewardedAdvertisementCompletesWithWhetherItWasEarned)
{
    const RewardPlay cases[] = {{"RewardAd/Offer/Claim", true}, {"RewardAd/Skip", false}};
    startOnDummies();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        ads().LoadRewardAd();
        frames(1);
        ASSERT_TRUE(ads().isRewardLoaded);
        std::vector<bool> heard;
        ads().ShowReward([&](bool rewarded) { heard.push_back(rewarded); });
        EXPECT_FALSE(ads().isRewardLoaded);
        press(c.button);
        frames(1);
        EXPECT_EQ(heard, std::vector<bool>{c.rewarded});
    }
}

// Both failures, nothing loaded and a show that fails, complete with false, so a caller is not
// left waiting. The completion never comes inside ShowReward when nothing is loaded; it takes a
// frame.
TEST_F(AdControllerTest, ARewardedAdvertisementThatCannotPlayCompletesWithoutTheReward)
{
    startOnManualSdk();
    sdkStarts();
    std::vector<bool> heard;
    ads().ShowReward([&](bool rewarded) { heard.push_back(rewarded); });
    EXPECT_TRUE(heard.empty()) << "the completion comes in a later frame";
    frames(1);
    EXPECT_EQ(heard, std::vector<bool>{false});
    EXPECT_TRUE(log.contains("Reward Ad Not Loaded Yet"));

    heard.clear();
    ads().LoadRewardAd();
    sdk.reward->OnAdLoaded.invoke();
    frames(1);
    ads().ShowReward([&](bool rewarded) { heard.push_back(rewarded); });
    sdk.reward->OnAdShowFailed.invoke();
    frames(1);
    EXPECT_EQ(heard, std::vector<bool>{false});
}

} // namespace
} // namespace Callbreak
