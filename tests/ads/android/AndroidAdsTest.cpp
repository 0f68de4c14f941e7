// The ads bridge's Android path: the bridge and its views drive the Java
// classes of the stand-in SDK through the Java interop, and every callback,
// made on the SDK's own thread, reaches the game on the main thread.
#include "ads/AdsFixture.h"

#include "ads/android/AndroidAdsSdk.h"
#include "services/java/JavaTestVm.h"
#include "services/java/Object.h"
#include "services/java/Vm.h"

#include <sstream>
#include <thread>

namespace Orvexa {
namespace {

using services::java::Object;

class AndroidAdsTest : public testing::AdsFixture {
protected:
    void SetUp() override
    {
        // The fixture's scene must be loaded before any bridge is made on the engine.
        AdsFixture::SetUp();
        services::java::testing::ensureVm({ADS_STAND_IN_JAR});
        auto activity = Object::create("standin.Activity");
        ASSERT_TRUE(activity.ok()) << activity.error;
        services::java::setCurrentActivity(activity.value);
        // The journal belongs to static Java methods and can hold lines from an earlier test;
        // taking it here empties it.
        journal();
    }

    OrvexaAds& androidBridge(std::string appId = "callbreak-android")
    {
        OrvexaAds::Setup setup;
        setup.engine = &engine;
        // The app id is pasted into the JSON as it is, so it must not contain quotes or
        // backslashes.
        setup.settingsAsset = R"({"PlinthAppId": ")" + appId + R"("})";
        // Passing an SDK is what turns the bridge from the dummy panels to the Java path.
        setup.sdk = std::make_unique<Android::AndroidAdsSdk>();
        bridge = std::make_unique<OrvexaAds>(std::move(setup));
        return *bridge;
    }
    OrvexaAds& startedAndroidBridge()
    {
        OrvexaAds& ads = androidBridge();
        ads.Init();
        settle();
        EXPECT_TRUE(ads.isInitialized());
        // Drops the "OrvexaAds.initWith" line, so that tests compare their own calls only.
        journal();
        return ads;
    }

    // Waits until the SDK's thread has made every callback asked of it so
    // far, then runs a frame, in which the bridge hands them to the game.
    void settle()
    {
        // This has to come before the frame: a callback queued after the frame would be missed
        // until the next one. A failed assertion here leaves settle() alone, not the calling test.
        auto settled = Object::callStatic("standin.StandIn", "settle");
        ASSERT_TRUE(settled.ok()) << settled.error;
        frames(1);
    }
    // What the bridge asked of the SDK since the last look, a call a line.
    std::vector<std::string> journal()
    {
        auto text = Object::callStatic<std::string>("standin.StandIn", "takeJournal");
        EXPECT_TRUE(text.ok()) << text.error;
        std::vector<std::string> calls;
        std::istringstream lines(text.value);
        // Empty text gives no lines and so an empty list, which is how a test sees that nothing
        // was asked.
        for (std::string line; std::getline(lines, line);)
            calls.push_back(line);
        return calls;
    }
    void standIn(const char* method)
    {
        auto called = Object::callStatic("standin.StandIn", method);
        ASSERT_TRUE(called.ok()) << called.error;
    }

    using Calls = std::vector<std::string>;
};

struct AndroidStartCase {
    const char* appId;
    bool initialized;
    const char* message;
};

TEST_F(AndroidAdsTest, TheStartGoesThroughInitWithAndAnswersOnTheMainThread)
{
    const AndroidStartCase cases[] = {
        {"callbreak-android", true, "Success"},
        {"offline-app", false, "NETWORK_UNREACHABLE"},
        {"", false, "INVALID_APP_ID"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.appId);
        bridge.reset();
        // Lines of the case before would otherwise satisfy the checks on the log.
        log.clear();
        OrvexaAds& ads = androidBridge(c.appId);
        std::vector<std::pair<bool, std::string>> heard;
        // Starts as the id of no thread, so the comparison below fails if the callback never ran.
        std::thread::id thread;
        ads.Init(
            [&](bool isInitialized, const std::string& message) {
                heard.emplace_back(isInitialized, message);
                thread = std::this_thread::get_id();
            },
            true);
        EXPECT_TRUE(log.contains(std::string("dll app id ") + c.appId));
        // Checked before settle(): the request reaches Java inside Init, while the answer comes
        // later.
        EXPECT_EQ(journal(), Calls{std::string("OrvexaAds.initWith ") + c.appId});
        settle();
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0], std::make_pair(c.initialized, std::string(c.message)));
        EXPECT_EQ(thread, std::this_thread::get_id());
        EXPECT_EQ(ads.isInitialized(), c.initialized);
        if (!c.initialized) {
            EXPECT_TRUE(log.contains(std::string("failed in orvexa ads ") + c.message));
        }
        EXPECT_EQ(ads.dummies().dummyAdsCanvas(), nullptr) << "no dummy panels on Android";
    }
}

// The second Init comes while the first is pending and the third after it has succeeded. Neither
// reaches Java, and neither callback is called: `heard` stays 1 and the journal has one line.
TEST_F(AndroidAdsTest, AStartedOrStartingSdkIsNotStartedAgain)
{
    OrvexaAds& ads = androidBridge();
    int heard = 0;
    ads.Init([&](bool, const std::string&) { ++heard; }, false);
    ads.Init([&](bool, const std::string&) { ++heard; }, false);
    settle();
    ads.Init([&](bool, const std::string&) { ++heard; }, false);
    settle();
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(journal().size(), 1u);
}

TEST_F(AndroidAdsTest, AnInterstitialLoadsShowsClosesAndLoadsAgain)
{
    OrvexaAds& ads = startedAndroidBridge();
    // Held on screen until closed, so that its reload cannot come before
    // the show has been looked at.
    ads.LoadInterstitialAd("inter-hold");
    EXPECT_FALSE(log.contains("Dummy Interstitial Loaded"));
    auto interstitial = ads.interstitialAd();
    int loaded = 0, opened = 0, closed = 0;
    std::thread::id thread;
    interstitial->OnAdLoaded.subscribe([&] {
        ++loaded;
        thread = std::this_thread::get_id();
    });
    interstitial->OnAdOpened.subscribe([&] { ++opened; });
    interstitial->OnAdClosed.subscribe([&] { ++closed; });
    // The listeners were added after the load was asked for, which is in time because callbacks
    // are handed over only in this frame.
    settle();
    // Taking the journal here makes the later comparison begin at the show.
    EXPECT_EQ(journal(), (Calls{"new Interstitial", "Interstitial.loadAd inter-hold"}));
    EXPECT_TRUE(interstitial->IsLoaded());
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(thread, std::this_thread::get_id());
    EXPECT_TRUE(log.contains("Inter Ad loaded"));

    ads.ShowInterstitialAd();
    EXPECT_FALSE(interstitial->IsLoaded());
    settle();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(closed, 0);
    // Still false after a frame, as the advertisement is on screen and its reload has not begun.
    EXPECT_FALSE(interstitial->IsLoaded());
    standIn("closeShowing");
    settle();
    EXPECT_EQ(closed, 1);
    // The view destroys and then loads again on the same Java object; a new one would add a "new
    // Interstitial" line.
    EXPECT_EQ(journal(), (Calls{"Interstitial.show", "Interstitial.destroy", "Interstitial.loadAd inter-hold"}));
    // The first settle delivered the close, and the reload was asked for in that frame. A second
    // one is needed for the reload's own answer.
    settle();
    EXPECT_EQ(ads.interstitialAd(), interstitial);
    EXPECT_TRUE(interstitial->IsLoaded());
    EXPECT_EQ(loaded, 2);
}

struct FailureCase {
    const char* adUnit;
    const char* line;
};

TEST_F(AndroidAdsTest, InterstitialFailuresArePassedOnWithTheirLines)
{
    OrvexaAds& ads = startedAndroidBridge();

    ads.LoadInterstitialAd("nofill");
    std::vector<std::string> failures;
    ads.interstitialAd()->OnAdFailedToLoad.subscribe([&](const std::string& error) { failures.push_back(error); });
    settle();
    EXPECT_EQ(failures, Calls{"No fill for nofill"});
    EXPECT_TRUE(log.contains("Inter Ad failed to load"));
    EXPECT_FALSE(ads.interstitialAd()->IsLoaded());
    // The failed load has written lines, and the check below needs an empty log.
    log.clear();
    ads.ShowInterstitialAd();
    EXPECT_TRUE(log.lines().empty()) << "an interstitial not loaded is not shown";

    ads.LoadInterstitialAd("showfail");
    int showFailed = 0, closed = 0;
    ads.interstitialAd()->OnAdShowFailed.subscribe([&] { ++showFailed; });
    ads.interstitialAd()->OnAdClosed.subscribe([&] { ++closed; });
    settle();
    ads.ShowInterstitialAd();
    settle();
    EXPECT_EQ(showFailed, 1);
    // A show that fails is reported through OnAdShowFailed alone, so code waiting for the close
    // must listen to both.
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(log.contains("Inter Ad failed to show"));
}

TEST_F(AndroidAdsTest, AReplacedInterstitialOnScreenStillReportsItsCloseAndIsNotLoadedAgain)
{
    OrvexaAds& ads = startedAndroidBridge();
    ads.LoadInterstitialAd("hold");
    settle();
    int closed = 0;
    ads.interstitialAd()->OnAdClosed.subscribe([&] { ++closed; });
    ads.ShowInterstitialAd();
    settle();
    // Replaces the view while its advertisement is still on screen; the test keeps no pointer to
    // the old one.
    ads.LoadInterstitialAd("next");
    settle();
    // Removes the lines of both loads and the show, leaving only what the close causes.
    journal();

    standIn("closeShowing");
    settle();
    EXPECT_EQ(closed, 1);
    // A view that is still the current one would follow this with a "loadAd" line. The replaced
    // one only cleans up, and "next" stays loaded.
    EXPECT_EQ(journal(), Calls{"Interstitial.destroy"});
    EXPECT_TRUE(ads.interstitialAd()->IsLoaded());
}

struct AndroidRewardCase {
    const char* adUnit;
    bool rewarded;
};

TEST_F(AndroidAdsTest, ARewardedAdvertisementClosesWithWhetherTheRewardCameFirst)
{
    const AndroidRewardCase cases[] = {{"reward", true}, {"noreward", false}};
    // Both cases share one bridge, so the second load also replaces a reward advertisement that
    // has been shown and closed.
    OrvexaAds& ads = startedAndroidBridge();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.adUnit);
        log.clear();
        ads.LoadRewardAd(c.adUnit);
        settle();
        EXPECT_TRUE(log.contains("Reward Ad loaded"));
        ASSERT_TRUE(ads.rewardAd()->IsLoaded());
        std::vector<bool> heard;
        ads.ShowRewardAd([&](bool rewarded) { heard.push_back(rewarded); });
        // These units close by themselves, so one settle covers the show, a possible reward and
        // the close.
        settle();
        EXPECT_EQ(heard, std::vector<bool>{c.rewarded});
        EXPECT_TRUE(log.contains("Destroy Reward Ad"));
        auto calls = journal();
        // Guards the back() below, which is undefined on an empty vector.
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back(), "RewardAd.destroy");
    }
}

TEST_F(AndroidAdsTest, ARewardedAdvertisementIsShownOnceAndItsFailuresAreLogged)
{
    OrvexaAds& ads = startedAndroidBridge();
    ads.LoadRewardAd("reward");
    settle();
    int calls = 0;
    ads.ShowRewardAd([&](bool) { ++calls; });
    ads.ShowRewardAd([&](bool) { ++calls; });
    // The refusal is logged within the call, before any answer from Java.
    EXPECT_TRUE(log.contains("Ad not loaded"));
    settle();
    EXPECT_EQ(calls, 1);

    ads.LoadRewardAd("nofill");
    settle();
    EXPECT_TRUE(log.contains("Reward Ad failed to load"));
    ads.LoadRewardAd("showfail");
    settle();
    // The callback is empty because only the logged failure is checked here.
    ads.ShowRewardAd([](bool) {});
    settle();
    EXPECT_TRUE(log.contains("Reward Ad failed to show"));
}

TEST_F(AndroidAdsTest, TheAppOpenAdvertisementLoadsAndIsDestroyedAfterItCloses)
{
    OrvexaAds& ads = startedAndroidBridge();
    ads.LoadAppOpen("float-12028");
    int closed = 0;
    ads.appOpenAd()->OnAdClosed.subscribe([&] { ++closed; });
    settle();
    EXPECT_FALSE(log.contains("Dummy AppOpen"));
    EXPECT_TRUE(log.contains("Inter Ad loaded"));
    EXPECT_TRUE(ads.appOpenAd()->IsLoaded());
    ads.ShowAppOpen();
    EXPECT_FALSE(ads.appOpenAd()->IsLoaded());
    settle();
    EXPECT_EQ(closed, 1);
    // The close ends in a destroy with no further load: unlike the interstitial, an app-open
    // advertisement has to be loaded again by the caller.
    EXPECT_EQ(journal(), (Calls{"new AppOpen", "AppOpen.loadAppOpen float-12028", "AppOpen.show", "AppOpen.destroy"}));
}

TEST_F(AndroidAdsTest, ABannerIsMadeOnlyWhileThereIsNoneAndReportsRefreshAndOpen)
{
    OrvexaAds& ads = startedAndroidBridge();
    ads.LoadBanner("top", BannerSize::STANDARD_BANNER, BannerPosition::TOP);
    // The log line ends with the current view's text, which is "null" while there is none.
    EXPECT_TRUE(log.contains("Create new Bannernull"));
    auto banner = ads.bannerView();
    int loaded = 0, refreshed = 0, opened = 0;
    banner->OnBannerAdloaded.subscribe([&] { ++loaded; });
    banner->OnBannerAdRefresh.subscribe([&] { ++refreshed; });
    banner->OnBannerAdOpened.subscribe([&] { ++opened; });
    settle();
    // The numbers after the unit are the size and the position. A load without a position, as
    // further down, sends the size alone.
    EXPECT_EQ(journal(), (Calls{"new Banner", "Banner.create top 0 0", "Banner.loadAd"}));
    EXPECT_TRUE(log.contains("Banner Client Ad Load"));
    EXPECT_EQ(loaded, 1);
    EXPECT_TRUE(banner->IsLoaded());

    // With a banner present, the new unit, size and position are all ignored: the view stays the
    // same and Java is not called.
    ads.LoadBanner("other", BannerSize::ADAPTIVE_BANNER, BannerPosition::BOTTOM);
    EXPECT_TRUE(log.contains("Create new Banner" + banner->ToString()));
    EXPECT_EQ(ads.bannerView(), banner);
    EXPECT_TRUE(journal().empty());

    standIn("refreshBanners");
    standIn("openBanners");
    settle();
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(opened, 1);

    ads.DestroyBanner();
    // The view is gone at once, without a frame, so the next load can make a new banner.
    EXPECT_EQ(ads.bannerView(), nullptr);
    ads.LoadBanner("bottom", BannerSize::LARGE_BANNER);
    settle();
    EXPECT_EQ(journal(), (Calls{"Banner.destroy", "new Banner", "Banner.create bottom 1", "Banner.loadAd"}));
    EXPECT_FALSE(ads.bannerView()->IsLoaded()) << "nobody listened to its load";
}

TEST_F(AndroidAdsTest, ABannerThatFailsToLoadSaysWhy)
{
    OrvexaAds& ads = startedAndroidBridge();
    ads.LoadBanner("nofill");
    std::vector<std::string> failures;
    ads.bannerView()->OnBannerAdfailed.subscribe([&](const std::string& error) { failures.push_back(error); });
    settle();
    EXPECT_EQ(failures, Calls{"No fill for nofill"});
    // The 5 is the size used when the caller names none.
    EXPECT_EQ(journal(), (Calls{"new Banner", "Banner.create nofill 5", "Banner.loadAd"}));
}

TEST_F(AndroidAdsTest, JavaThatRefusesACallIsReportedAsAFailureAtOnce)
{
    // No activity: the stand-in refuses to make its advertisements.
    services::java::setCurrentActivity({});
    // This bridge is never started, so the load reaches Java without an Init before it.
    OrvexaAds& ads = androidBridge();
    ads.LoadInterstitialAd("inter");
    std::vector<std::string> failures;
    ads.interstitialAd()->OnAdFailedToLoad.subscribe([&](const std::string& error) { failures.push_back(error); });
    // A plain frame is enough: the failure arises inside the load call, not on the SDK's thread,
    // and is still held back until here, after the listener was added.
    frames(1);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("null Java object"), std::string::npos) << failures[0];
}

} // namespace
} // namespace Orvexa
