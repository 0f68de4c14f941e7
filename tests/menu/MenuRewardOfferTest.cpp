// The free-coins offer: one wait routine at a time for the rewarded
// advertisement, the ready or unavailable panel, and the reward.
#include "MenuFixture.h"

namespace Callbreak::testing {
namespace {

// The free-coins offer is led through its panels: loading, then ready or unavailable, then the
// reward or none. The tests play the advertising side through `ads`, setting whether an
// advertisement is loaded, ending a load and closing the advertisement as watched or not. The
// menu's wait routine looks at that state about every 0.2 s, so a test calls poll before it
// expects the panel to change. `chips` keeps the balance from before the offer.
class MenuRewardOfferTest : public MenuFixture {
protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        enterMenu();
        closeDailyReward();
        chips = user().chips;
    }
    // A little over 0.2 s of real time: one test of the wait routine.
    void poll() { frames(13); }
    int chips = 0;
};

TEST_F(MenuRewardOfferTest, WaitsForTheAdvertisementAndOffersIt)
{
    press("MenuPanel/FreeCoins");
    EXPECT_TRUE(shown("AdLoading"));
    EXPECT_EQ(text("AdLoading/Panel/Amount"), "100 Coins");
    EXPECT_TRUE(menu().rewardWaitRunning());
    // A second press while waiting starts no second routine.
    menu().IWantReward();
    EXPECT_EQ(ads.rewardLoads, 2);
    // The load has not been answered yet, so a test of the routine must leave the loading panel
    // open.
    poll();
    EXPECT_TRUE(shown("AdLoading"));
    ads.rewardLoadEnded(true);
    poll();
    EXPECT_FALSE(shown("AdLoading"));
    EXPECT_TRUE(shown("AdShow"));
    EXPECT_EQ(text("AdShow/Panel/Amount"), "100 Coins");
    EXPECT_FALSE(menu().rewardWaitRunning());

    press("AdShow/Panel/Watch");
    EXPECT_FALSE(shown("AdShow"));
    ads.rewardClosed(true);
    EXPECT_TRUE(shown("RewardPopUp"));
    EXPECT_EQ(text("RewardPopUp/Panel/Amount"), "100 Coins");
    EXPECT_EQ(user().chips, chips + 100);
    // The balance in memory rises at once; the stored profile follows later and is polled for.
    ASSERT_TRUE(waitFor([this] { return (*backend.storedProfile(user().userId))["chips"] == chips + 100; }));
}

TEST_F(MenuRewardOfferTest, ALoadedAdvertisementIsOfferedAfterOneTest)
{
    ads.rewardLoaded = true;
    menu().IWantReward();
    // At about 60 frames a second, 11 frames are 0.18 s, just short of the first test. Two more
    // make 0.22 s and pass it.
    frames(11);
    EXPECT_TRUE(shown("AdLoading"));
    frames(2);
    EXPECT_TRUE(shown("AdShow"));
}

TEST_F(MenuRewardOfferTest, NoAdvertisementShowsTheUnavailablePanel)
{
    menu().IWantReward();
    ads.rewardLoadEnded(false);
    poll();
    EXPECT_TRUE(shown("AdNotAvailable"));
    EXPECT_FALSE(shown("AdShow"));
    EXPECT_FALSE(shown("AdLoading"));
    EXPECT_EQ(text("AdNotAvailable/Panel/Amount"), "100 Coins");
    EXPECT_EQ(user().chips, chips);
}

TEST_F(MenuRewardOfferTest, ClosingWhileWaitingStopsTheRoutineAndOpeningAgainWaitsAnew)
{
    menu().IWantReward();
    press("AdLoading/Panel/Cancel");
    EXPECT_FALSE(shown("AdLoading"));
    EXPECT_FALSE(menu().rewardWaitRunning());
    // The load ends after the player has cancelled, and must not bring up the offer.
    ads.rewardLoadEnded(true);
    poll();
    EXPECT_FALSE(shown("AdShow"));

    menu().IWantReward();
    EXPECT_TRUE(menu().rewardWaitRunning());
    // One poll is enough, because the advertisement finished loading in the meantime.
    poll();
    EXPECT_TRUE(shown("AdShow"));
}

TEST_F(MenuRewardOfferTest, AnAdvertisementEndedEarlyGivesNothing)
{
    ads.rewardLoaded = true;
    menu().IWantReward();
    poll();
    press("AdShow/Panel/Watch");
    // False stands for an advertisement closed before its end: the other pop-up appears and the
    // balance stays.
    ads.rewardClosed(false);
    EXPECT_TRUE(shown("NoRewardPopUp"));
    EXPECT_FALSE(shown("RewardPopUp"));
    EXPECT_EQ(user().chips, chips);
}

} // namespace
} // namespace Callbreak::testing
