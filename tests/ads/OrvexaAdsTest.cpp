// The ads bridge on its dummy panels: the start and its outcomes, the
// panels' canvas, and each kind of advertisement loaded, shown and closed
// through the panels' buttons, with the notifications on the main thread.
#include "AdsFixture.h"

#include "ads/AdTypes.h"

#include <optional>

namespace Orvexa {
namespace {

using testing::AdsFixture;

// Runs the bridge without an SDK, so that its dummy panels stand for the advertisements. Each test
// makes a bridge, loads and shows through it, presses panel buttons by path, and then checks the
// view's state, the log and the listeners. State such as IsLoaded and a panel's visibility changes
// inside the call, while listeners are called in a later frame. That is why tests subscribe after
// a load and still hear it, and run frames before counting.
class OrvexaAdsTest : public AdsFixture {};

struct StartCase {
    const char* name;
    const char* settings;
    int starts; // Init calls before the one checked
    bool initialized;
    const char* message;
};

TEST_F(OrvexaAdsTest, StartReportsItsOutcomeThroughTheCallback)
{
    // Null settings choose the shipped asset. Missing, empty and unreadable app ids all end in the
    // same message.
    const StartCase cases[] = {
        {"shipped settings", nullptr, 0, true, "Success"},
        {"empty app id", R"({"PlinthAppId": ""})", 0, false, "Check your AppID"},
        {"no app id at all", "{}", 0, false, "Check your AppID"},
        {"not a settings asset", "[1, 2]", 0, false, "Check your AppID"},
        {"second start", nullptr, 1, true, "Already Initialized"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The old bridge has to go first: makeBridge builds the new one before its assignment
        // destroys the old, and the first bridge made is the Instance.
        bridge.reset();
        OrvexaAds& ads = c.settings ? makeBridge(c.settings) : makeBridge();
        for (int i = 0; i < c.starts; ++i)
            ads.Init();
        // Stays empty if the callback is not called, which tells silence from a report of false.
        std::optional<std::pair<bool, std::string>> heard;
        ads.Init([&](bool isInitialized, const std::string& message) { heard.emplace(isInitialized, message); }, true);
        // No frame has run since Init, so the dummy start must answer before it returns.
        ASSERT_TRUE(heard);
        EXPECT_EQ(heard->first, c.initialized);
        EXPECT_EQ(heard->second, c.message);
        EXPECT_EQ(ads.isInitialized(), c.initialized);
    }
}

TEST_F(OrvexaAdsTest, ACallbackHearsOnlyItsOwnStart)
{
    OrvexaAds& ads = makeBridge();
    int first = 0;
    ads.Init([&](bool, const std::string&) { ++first; }, false);
    ads.Init([](bool, const std::string&) {}, false);
    // Three starts run, but the first callback counts 1. A bridge that kept it as a lasting
    // listener would count up to 3.
    ads.Init();
    EXPECT_EQ(first, 1);
}

TEST_F(OrvexaAdsTest, TheStartMakesTheKeptCanvasWithItsFourPanelsHidden)
{
    OrvexaAds& ads = makeBridge();
    // The canvas is made by Init, not by the bridge's constructor.
    EXPECT_EQ(ads.dummies().dummyAdsCanvas(), nullptr);
    ads.Init();
    engine::Node* canvas = ads.dummies().dummyAdsCanvas();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->name, "DummyAds");
    EXPECT_EQ(canvas->localScale.x, 1);
    EXPECT_EQ(canvas->localScale.y, 1);
    ASSERT_EQ(canvas->childCount(), 4u);
    // The child order is fixed here as banner, interstitial, reward, app open. Later siblings
    // usually draw over earlier ones.
    EXPECT_EQ(&canvas->child(0), ads.dummies().dummyBannerAdGO());
    EXPECT_EQ(&canvas->child(1), ads.dummies().dummyInterstitialAdGO());
    EXPECT_EQ(&canvas->child(2), ads.dummies().dummyRewardAdGO());
    EXPECT_EQ(&canvas->child(3), ads.dummies().dummyAppOpenAdGO());
    for (std::size_t i = 0; i < canvas->childCount(); ++i)
        EXPECT_FALSE(canvas->child(i).activeSelf()) << i;

    engine.registerScene("Next", [](engine::Node&) {});
    engine.loadScene("Next");
    frames(1);
    // The same pointer is found after the scene change, so the canvas was kept and not made anew.
    EXPECT_EQ(engine.findObject("DummyAds"), canvas);
}

TEST_F(OrvexaAdsTest, AnInterstitialIsLoadedAtOnceAndShownUntilItsCloseButton)
{
    OrvexaAds& ads = startedBridge();
    ads.LoadInterstitialAd("inter");
    EXPECT_TRUE(log.contains("Dummy Interstitial Loaded"));
    auto interstitial = ads.interstitialAd();
    ASSERT_TRUE(interstitial);
    EXPECT_TRUE(interstitial->IsLoaded());

    int loaded = 0, opened = 0, closed = 0;
    // The load has already finished here, but its notification is still waiting, so these
    // listeners are in time for it.
    interstitial->OnAdLoaded.subscribe([&] { ++loaded; });
    interstitial->OnAdOpened.subscribe([&] { ++opened; });
    interstitial->OnAdClosed.subscribe([&] { ++closed; });
    EXPECT_EQ(loaded, 0) << "notifications wait for the frame";
    frames(1);
    EXPECT_EQ(loaded, 1);

    ads.ShowInterstitialAd();
    // The loaded mark falls in the show call itself, which keeps a second show from passing before
    // the frame.
    EXPECT_FALSE(interstitial->IsLoaded());
    EXPECT_TRUE(shown("InterstitialAd"));
    frames(1);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(closed, 0);

    press("InterstitialAd/Card/Close");
    // press has run one frame already; the close is checked after this second one.
    frames(1);
    EXPECT_FALSE(shown("InterstitialAd"));
    EXPECT_EQ(closed, 1);
    // The same view loads itself again; its listeners stay.
    EXPECT_EQ(ads.interstitialAd(), interstitial);
    EXPECT_TRUE(interstitial->IsLoaded());
    // One notification for the first load and one for the reload after the close make 2.
    EXPECT_EQ(loaded, 2);
}

TEST_F(OrvexaAdsTest, ShowingAnInterstitialThatIsNotThereOrNotLoadedDoesNothing)
{
    OrvexaAds& ads = startedBridge();
    // With no interstitial at all, the show writes a line. With one that exists but is not loaded,
    // as further down, it is silent.
    ads.ShowInterstitialAd();
    EXPECT_TRUE(log.contains("Interstitial Not Loaded Yet"));

    ads.LoadInterstitialAd("inter");
    ads.ShowInterstitialAd();
    press("InterstitialAd/Card/Close");
    ads.interstitialAd()->Destroy(); // loaded again by the close; now not
    // Clearing here lets the empty log below prove that the refused show wrote nothing.
    log.clear();
    ads.ShowInterstitialAd();
    EXPECT_FALSE(shown("InterstitialAd"));
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(OrvexaAdsTest, ANewInterstitialReplacesOneOnScreenWhoseCloseStillComes)
{
    OrvexaAds& ads = startedBridge();
    ads.LoadInterstitialAd("inter");
    auto first = ads.interstitialAd();
    int firstClosed = 0;
    first->OnAdClosed.subscribe([&] { ++firstClosed; });
    ads.ShowInterstitialAd();
    ads.LoadInterstitialAd("inter");
    auto second = ads.interstitialAd();
    EXPECT_NE(second, first);
    // The test gives up its own hold, so the close can only arrive if something else keeps the
    // replaced view alive while it is on screen.
    first.reset();

    press("InterstitialAd/Card/Close");
    frames(1);
    EXPECT_EQ(firstClosed, 1);
    // Closing the first leaves the loaded state of its replacement alone.
    EXPECT_TRUE(second->IsLoaded());
}

struct RewardCase {
    const char* button;
    bool rewarded;
};

TEST_F(OrvexaAdsTest, ARewardedPanelEndsWithTheRewardOnlyThroughItsFirstButton)
{
    // Both buttons close the panel; only the value passed to the callback differs.
    const RewardCase cases[] = {{"RewardAd/Offer/Claim", true}, {"RewardAd/Skip", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        bridge.reset();
        OrvexaAds& ads = startedBridge();
        ads.LoadRewardAd("reward");
        ASSERT_TRUE(ads.rewardAd()->IsLoaded());
        std::vector<bool> heard;
        ads.ShowRewardAd([&](bool rewarded) { heard.push_back(rewarded); });
        EXPECT_TRUE(shown("RewardAd"));
        EXPECT_FALSE(ads.rewardAd()->IsLoaded());
        press(c.button);
        frames(1);
        EXPECT_FALSE(shown("RewardAd"));
        // Comparing whole vectors checks the value and also that the callback ran exactly once.
        EXPECT_EQ(heard, std::vector<bool>{c.rewarded});
    }
}

TEST_F(OrvexaAdsTest, AShownRewardedAdvertisementIsNotShownAgain)
{
    OrvexaAds& ads = startedBridge();
    ads.ShowRewardAd([](bool) {});
    EXPECT_TRUE(log.contains("Reward Ad Not Loaded Yet"));

    ads.LoadRewardAd("reward");
    // Loading a reward must not write the interstitial's line.
    EXPECT_FALSE(log.contains("Dummy Interstitial Loaded"));
    int calls = 0;
    ads.ShowRewardAd([&](bool) { ++calls; });
    // The first show has used up the loaded state, so this one is refused and its callback
    // dropped: one claim gives 1 call, not 2.
    ads.ShowRewardAd([&](bool) { ++calls; });
    EXPECT_TRUE(log.contains("Ad not loaded"));
    press("RewardAd/Offer/Claim");
    frames(1);
    EXPECT_EQ(calls, 1);
}

TEST_F(OrvexaAdsTest, ShowingARewardedAdvertisementDropsItsEarlierCloseListeners)
{
    OrvexaAds& ads = startedBridge();
    ads.LoadRewardAd("reward");
    int earlier = 0;
    // Subscribed before the show, this listener is removed when ShowRewardAd puts its own callback
    // on OnAdClosed, so it counts 0.
    ads.rewardAd()->OnAdClosed.subscribe([&](bool) { ++earlier; });
    bool heard = false;
    ads.ShowRewardAd([&](bool) { heard = true; });
    press("RewardAd/Skip");
    frames(1);
    EXPECT_TRUE(heard);
    EXPECT_EQ(earlier, 0);
}

struct BannerCase {
    BannerSize size;
    std::optional<BannerPosition> position; // none: the two-argument load
    engine::Rect bounds;                    // on the canvas, (0, 0) its centre
};

TEST_F(OrvexaAdsTest, TheDummyBannerTakesItsSizeAndPlace)
{
    // The canvas spans 1920 by 1080 units and y grows upwards, so its edges lie at ±960 and ±540.
    // Bounds start at the lower left corner: a banner 840 wide starts at -840 / 2 = -420, and at
    // the top one 131 high starts at 540 - 131 = 409. At the bottom y is -540 whatever the height.
    // The case without a position expects the top.
    const BannerCase cases[] = {
        {BannerSize::STANDARD_BANNER, BannerPosition::TOP, {-420, 540 - 131, 840, 131}},
        {BannerSize::LARGE_BANNER, BannerPosition::BOTTOM, {-420, -540, 840, 262}},
        {BannerSize::IAB_MEDIUM_RECTANGLE, BannerPosition::TOP, {-393.5f, 540 - 656, 787, 656}},
        {BannerSize::IAB_FULLSIZE_BANNER, BannerPosition::BOTTOM, {-955.5f, -540, 1911, 236}},
        {BannerSize::IAB_LEADERBOARD, std::nullopt, {-614, 540 - 157, 1228, 157}},
        {BannerSize::ADAPTIVE_BANNER, BannerPosition::BOTTOM, {-960, -540, 1920, 210}},
    };
    // One bridge serves all the cases, so each load must fully overwrite the size and place left
    // by the one before.
    OrvexaAds& ads = startedBridge();
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.size));
        // Without this, the line from an earlier case would satisfy the check.
        log.clear();
        if (c.position)
            ads.LoadBanner("banner", c.size, *c.position);
        else
            ads.LoadBanner("banner", c.size);
        EXPECT_TRUE(log.contains("Show banner now"));
        ASSERT_TRUE(shown("BannerAd"));
        engine::Rect bounds = dummy("BannerAd")->worldBounds();
        EXPECT_FLOAT_EQ(bounds.x, c.bounds.x);
        EXPECT_FLOAT_EQ(bounds.y, c.bounds.y);
        EXPECT_FLOAT_EQ(bounds.width, c.bounds.width);
        EXPECT_FLOAT_EQ(bounds.height, c.bounds.height);
    }
}

TEST_F(OrvexaAdsTest, TheDummyMakesANewBannerEveryTimeAndHidesItWhenDestroyed)
{
    OrvexaAds& ads = startedBridge();
    ads.LoadBanner("one");
    auto first = ads.bannerView();
    ads.LoadBanner("two", BannerSize::STANDARD_BANNER, BannerPosition::TOP);
    // The second load replaces the view although the first was not destroyed.
    EXPECT_NE(ads.bannerView(), first);
    EXPECT_FALSE(log.contains("Create new Banner")) << "only the SDK path writes it";

    ads.DestroyBanner();
    EXPECT_TRUE(log.contains("Dummy Banner Destroyed"));
    EXPECT_FALSE(shown("BannerAd"));
    EXPECT_EQ(ads.bannerView(), nullptr);
}

TEST_F(OrvexaAdsTest, ABannerCountsAsLoadedOnlyWhileSomeoneListens)
{
    OrvexaAds& ads = startedBridge();
    ads.LoadBanner("unheard");
    frames(1);
    // The load's frame has passed, but with no listener on OnBannerAdloaded the view does not
    // become loaded.
    EXPECT_FALSE(ads.bannerView()->IsLoaded());

    ads.LoadBanner("heard");
    int loaded = 0;
    // Subscribing before the frame is what lets this view count as loaded.
    ads.bannerView()->OnBannerAdloaded.subscribe([&] { ++loaded; });
    frames(1);
    EXPECT_EQ(loaded, 1);
    EXPECT_TRUE(ads.bannerView()->IsLoaded());
}

TEST_F(OrvexaAdsTest, TheAppOpenPanelCountsAsLoadedAndClosesThroughItsButton)
{
    OrvexaAds& ads = startedBridge();
    ads.LoadAppOpen("float-12028");
    EXPECT_TRUE(log.contains("Dummy AppOpen"));
    auto appOpen = ads.appOpenAd();
    ASSERT_TRUE(appOpen);
    // True without a frame, as the dummy loads within the call.
    EXPECT_TRUE(appOpen->IsLoaded());
    int closed = 0;
    appOpen->OnAdClosed.subscribe([&] { ++closed; });

    ads.ShowAppOpen();
    EXPECT_FALSE(appOpen->IsLoaded());
    EXPECT_TRUE(shown("AppOpenAd"));
    press("AppOpenAd/Card/Close");
    frames(1);
    EXPECT_FALSE(shown("AppOpenAd"));
    EXPECT_EQ(closed, 1);
}

TEST_F(OrvexaAdsTest, NotificationsOfAViewThatIsGoneAreDropped)
{
    OrvexaAds& ads = startedBridge();
    ads.LoadInterstitialAd("one");
    int heard = 0;
    // The view is reached through a temporary, so the test does not keep it alive. Its waiting
    // load notification then has no view to go to, and `heard` stays 0 where a living view would
    // give 1.
    ads.interstitialAd()->OnAdLoaded.subscribe([&] { ++heard; });
    ads.LoadInterstitialAd("two"); // the first, not on screen, goes
    frames(1);
    EXPECT_EQ(heard, 0);
}

} // namespace
} // namespace Orvexa
