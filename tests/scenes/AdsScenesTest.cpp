// The advertisements in the game's scenes, on the dummy panels: the start
// screen hands over to the menu, the menu's banner, the interstitial before a
// solo match and the rewarded free coins.
#include "account/PreferenceKeys.h"
#include "engine/Preferences.h"
#include "engine/headless/HeadlessBackend.h"
#include "menu/AudioController.h"
#include "scenes/Ads.h"
#include "scenes/Scenes.h"
#include "scenes/TableRobot.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace scenes {
namespace {

class AdsScenesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(backend.ok()) << backend.error();
        registerScenes(engine(), assets);
        ads = makeAdsBridge(engine(), assets);
    }
    void TearDown() override
    {
        if (auto* audio = Callbreak::AudioController::Instance)
            engine().destroyImmediate(audio->node());
        if (auto* placements = Callbreak::AdController::Instance)
            engine().destroyImmediate(placements->node());
        ads.reset();
    }
    engine::Engine& engine() { return backend.engine(); }
    bool shown(const char* path)
    {
        engine::Node* node = engine().findObject(path);
        return node != nullptr && node->activeInHierarchy();
    }
    void click(const char* path)
    {
        ASSERT_TRUE(engine().clickObject(path)) << path;
        backend.runFrames(2);
    }
    void look(const char* name)
    {
        if (const char* folder = std::getenv("ADS_SCREENSHOTS"))
            backend.screenshot(std::string(folder) + "/" + name + ".png");
    }

    engine::headless::HeadlessBackend backend;
    SceneAssets assets = makeAssets(backend.fonts());
    std::unique_ptr<Orvexa::OrvexaAds> ads;
};

TEST_F(AdsScenesTest, TheMenuHasItsBannerAndTheSoloMatchWaitsForTheInterstitial)
{
    ASSERT_TRUE(engine().loadScene(startScene));
    backend.runFrames(3);
    ASSERT_EQ(engine().activeSceneName(), "Login");
    EXPECT_TRUE(shown("DummyAds/BannerAd"));
    EXPECT_FLOAT_EQ(engine().findObject("DummyAds/BannerAd")->worldBounds().y, -540);
    look("menu-banner");

    click("Play solo");
    EXPECT_TRUE(shown("DummyAds/InterstitialAd"));
    EXPECT_EQ(engine().activeSceneName(), "Login");
    look("interstitial");
    click("DummyAds/InterstitialAd/Card/Close");
    EXPECT_FALSE(shown("DummyAds/InterstitialAd"));
    EXPECT_EQ(engine().activeSceneName(), "GamePlay");
    EXPECT_FLOAT_EQ(engine().findObject("DummyAds/BannerAd")->worldBounds().y, 540 - 131);
    look("solo-banner");
}

bool overlap(engine::Rect a, engine::Rect b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TEST_F(AdsScenesTest, TheTableBannerAndTheBidPanelLeaveTheTopSeatInSight)
{
    ASSERT_TRUE(engine().loadScene(startScene));
    backend.runFrames(3);
    click("Play solo");
    click("DummyAds/InterstitialAd/Card/Close");
    ASSERT_TRUE(shown("DummyAds/BannerAd"));
    ASSERT_TRUE(shown("BidPanel"));
    engine::Rect banner = engine().findObject("DummyAds/BannerAd")->worldBounds();
    engine::Rect bids = engine().findObject("BidPanel")->worldBounds();
    // The ring too: it is shown during the seat's turn.
    for (const char* piece : {"Seat2/Ring/Fill", "Seat2/Frame", "Seat2/Avatar", "Seat2/Name", "Seat2/Score", "Seat2/BidBadge", "Seat2/Backs/Back0", "Seat2/Backs/Back12"}) {
        SCOPED_TRACE(piece);
        engine::Node* node = engine().findObject(piece);
        ASSERT_NE(node, nullptr);
        EXPECT_FALSE(overlap(node->worldBounds(), banner));
        EXPECT_FALSE(overlap(node->worldBounds(), bids));
    }
}

TEST_F(AdsScenesTest, TheFreeCoinsPlayTheRewardedAdvertisement)
{
    ASSERT_TRUE(engine().loadScene(startScene));
    backend.runFrames(3);
    click("Free coins");
    EXPECT_TRUE(shown("DummyAds/RewardAd"));
    look("rewarded");
    click("DummyAds/RewardAd/Offer/Claim");
    EXPECT_FALSE(shown("DummyAds/RewardAd"));
    EXPECT_EQ(engine().findObject("Reward")->text->text, "Coins earned");
}

TEST_F(AdsScenesTest, AReturningPlayerSeesTheStartUpAdvertisementBeforeTheMenu)
{
    engine().preferences().setInt(Callbreak::LoginTypeKey, 0);
    ASSERT_TRUE(engine().loadScene(startScene));
    backend.runFrames(3);
    EXPECT_TRUE(shown("DummyAds/AppOpenAd"));
    EXPECT_EQ(engine().activeSceneName(), "Start");
    look("app-open");
    click("DummyAds/AppOpenAd/Card/Close");
    EXPECT_EQ(engine().activeSceneName(), "Login");
}

TEST_F(AdsScenesTest, ASoloMatchShowsAnInterstitialAfterEachScoreCardAndGoesOnWhenItCloses)
{
    ASSERT_TRUE(engine().loadScene(startScene));
    backend.runFrames(3);
    int interstitials = 0;
    // The player closes each interstitial the frame it appears.
    int closer = engine().addFrameService("closes interstitials", [this, &interstitials] {
        if (shown("DummyAds/InterstitialAd") && engine().clickObject("DummyAds/InterstitialAd/Card/Close"))
            ++interstitials;
    });
    TableRobot robot(engine(), {});
    click("Play solo");
    backend.runFrames(60 * 60 * 30);
    engine().removeFrameService(closer);

    EXPECT_TRUE(robot.finished());
    EXPECT_EQ(robot.roundsSeen(), 5);
    // The one before the match and one after each of the five score cards.
    EXPECT_GE(interstitials, 6);
}

} // namespace
} // namespace scenes
