// The advertisements in the game's scenes, on the dummy panels: the start-up
// advertisement holds the start screen's hand-over to the menu, the menu's
// banner, the interstitial before a solo match, the rewarded free coins and
// the match's interstitials.
#include "MenuFixture.h"

#include "account/PreferenceKeys.h"
#include "ads/AdController.h"
#include "scenes/Ads.h"
#include "scenes/TableRobot.h"

#include <cstdlib>

namespace Callbreak::testing {
namespace {

class AdsScenesTest : public MenuFixture {
protected:
    AdsScenesTest() { menuAds = nullptr; }
    void SetUp() override
    {
        MenuFixture::SetUp();
        bridge = scenes::makeAdsBridge(engine(), assets);
    }
    void TearDown() override
    {
        // The placements are kept for the run; they go before the bridge.
        if (auto* placements = AdController::Instance)
            engine().destroyImmediate(placements->node());
        bridge.reset();
    }
    void click(const std::string& path)
    {
        ASSERT_TRUE(engine().clickObject(path)) << path;
        frames(2);
    }
    void look(const char* name)
    {
        if (const char* folder = std::getenv("ADS_SCREENSHOTS"))
            headless.screenshot(std::string(folder) + "/" + name + ".png");
    }
    // Runs frames of the game's clock (the offer's and the table's waits
    // count in it) until `done`, at most `limit` of them.
    bool playUntil(const std::function<bool()>& done, int limit)
    {
        for (int frame = 0; frame < limit; ++frame) {
            frames(1);
            if (done())
                return true;
        }
        return false;
    }
    // In the menu with the daily reward closed and the first interstitial
    // loaded.
    void enterMenuWithAds()
    {
        enterMenu();
        closeDailyReward();
        ASSERT_TRUE(waitFor([] { return AdController::Instance->IsInterstitialLoaded(); }));
    }

    std::unique_ptr<Orvexa::OrvexaAds> bridge;
};

TEST_F(AdsScenesTest, TheMenuHasItsBannerAndSoloPlayStartsWhenTheInterstitialCloses)
{
    enterMenuWithAds();
    EXPECT_TRUE(shown("DummyAds/BannerAd"));
    EXPECT_FLOAT_EQ(node("DummyAds/BannerAd").worldBounds().y, -540);
    look("menu-banner");

    press("MenuPanel/Solo");
    frames(1);
    EXPECT_TRUE(shown("DummyAds/InterstitialAd"));
    EXPECT_EQ(engine().activeSceneName(), "Login");
    look("interstitial");
    click("DummyAds/InterstitialAd/Card/Close");
    EXPECT_FALSE(shown("DummyAds/InterstitialAd"));
    EXPECT_EQ(engine().activeSceneName(), "GamePlay");
    EXPECT_FLOAT_EQ(node("DummyAds/BannerAd").worldBounds().y, 540 - 131);
    look("solo-banner");
}

bool overlap(engine::Rect a, engine::Rect b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TEST_F(AdsScenesTest, TheTableBannerAndTheBidPanelLeaveTheTopSeatInSight)
{
    enterMenuWithAds();
    press("MenuPanel/Solo");
    frames(1);
    click("DummyAds/InterstitialAd/Card/Close");
    ASSERT_TRUE(waitFor([this] { return shown("BidPanel"); }));
    ASSERT_TRUE(shown("DummyAds/BannerAd"));
    engine::Rect banner = node("DummyAds/BannerAd").worldBounds();
    engine::Rect bids = node("BidPanel").worldBounds();
    // The ring too: it is shown during the seat's turn.
    for (const char* piece : {"Seat2/Ring/Fill", "Seat2/Frame", "Seat2/Avatar", "Seat2/Name", "Seat2/Score", "Seat2/BidBadge", "Seat2/Backs/Back0", "Seat2/Backs/Back12"}) {
        SCOPED_TRACE(piece);
        engine::Node* found = engine().findObject(piece);
        ASSERT_NE(found, nullptr);
        EXPECT_FALSE(overlap(found->worldBounds(), banner));
        EXPECT_FALSE(overlap(found->worldBounds(), bids));
    }
}

TEST_F(AdsScenesTest, TheFreeCoinsPlayTheRewardedAdvertisementAndPayWhenItIsWatched)
{
    enterMenuWithAds();
    int chips = user().chips;
    press("MenuPanel/FreeCoins");
    ASSERT_TRUE(playUntil([this] { return shown("AdShow"); }, 60));
    press("AdShow/Panel/Watch");
    frames(1);
    EXPECT_TRUE(shown("DummyAds/RewardAd"));
    look("rewarded");
    click("DummyAds/RewardAd/Offer/Claim");
    ASSERT_TRUE(waitFor([this] { return !shown("DummyAds/RewardAd"); }));
    ASSERT_TRUE(waitFor([this] { return shown("RewardPopUp") || shown("NoRewardPopUp"); }));
    EXPECT_GT(user().chips, chips);
}

TEST_F(AdsScenesTest, AReturningPlayerSeesTheStartUpAdvertisementBeforeTheMenu)
{
    engine().preferences().setInt(LoginTypeKey, 0);
    ASSERT_TRUE(engine().loadScene(scenes::startScene));
    ASSERT_TRUE(waitFor([this] { return shown("DummyAds/AppOpenAd"); }));
    frames(30);
    EXPECT_EQ(engine().activeSceneName(), "Start");
    look("app-open");
    click("DummyAds/AppOpenAd/Card/Close");
    ASSERT_TRUE(waitFor([this] { return engine().activeSceneName() == scenes::menuScene; }));
}

TEST_F(AdsScenesTest, ANewPlayerIsShownTheSignInButtonsWithoutAStartUpAdvertisement)
{
    ASSERT_TRUE(engine().loadScene(scenes::startScene));
    ASSERT_TRUE(waitFor([this] { return shown("Guest"); }));
    EXPECT_FALSE(shown("DummyAds/AppOpenAd"));
    press("Guest");
    ASSERT_TRUE(waitFor([this] { return engine().activeSceneName() == scenes::menuScene; }));
}

TEST_F(AdsScenesTest, ASoloMatchShowsAnInterstitialAfterEachScoreCardAndGoesOnWhenItCloses)
{
    enterMenuWithAds();
    int interstitials = 0;
    // The player closes each interstitial the frame it appears.
    int closer = engine().addFrameService("closes interstitials", [this, &interstitials] {
        if (shown("DummyAds/InterstitialAd") && engine().clickObject("DummyAds/InterstitialAd/Card/Close"))
            ++interstitials;
    });
    scenes::TableRobot robot(engine(), {});
    press("MenuPanel/Solo");
    ASSERT_TRUE(playUntil([&] { return robot.finished() || engine().quitRequested(); }, 60 * 60 * 30));
    engine().removeFrameService(closer);

    EXPECT_TRUE(robot.finished());
    EXPECT_EQ(robot.roundsSeen(), 5);
    // The one before the match and one after each of the five score cards.
    EXPECT_GE(interstitials, 6);
}

} // namespace
} // namespace Callbreak::testing
