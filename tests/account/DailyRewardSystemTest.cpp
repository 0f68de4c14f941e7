// The daily reward: when it is due (the 23-hour rule), the seven days'
// marks and amounts, the claim with its stamp and pop-up, day 7 wrapping
// round, and a reward left pending.
#include "AuthFixture.h"

#include "account/DailyRewardSystem.h"

namespace Callbreak::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::system_clock;

// Drives the reward window on a clock that the test holds. SetUp stores the window's builder and
// signs in as a guest but stays out of the menu; each test enters it through enterMenu, so it can
// first arrange the profile that the due check reads.
class DailyRewardTest : public AuthFixture {
protected:
    void SetUp() override
    {
        AuthFixture::SetUp();
        menuSetup = [this](engine::Node& menu) { buildWindow(menu); };
        start();
        signInAsGuest();
    }

    void buildWindow(engine::Node& menu)
    {
        engine::Node& window = menu.addChild("DailyReward");
        // Starts closed, so windowOpen() returning true shows that the controller opened it.
        window.setActive(false);
        auto& daily = menu.addController<DailyRewardSystem>();
        daily.DailyRewardUI = window;
        // The lists are filled in day order, so index i in each of them belongs to Day i, and
        // index 0 is the first day of the cycle.
        for (int i = 0; i < 7; ++i) {
            engine::Node& day = window.addChild("Day" + std::to_string(i));
            daily.DayRewardBg.emplace_back(day.addChild("Highlight"));
            // The highlight is switched through the image's enabled flag and not through the node,
            // and highlighted() reads the same flag.
            day.find("Highlight")->addImage().enabled = false;
            daily.coinImgs.emplace_back(day.addChild("Coin"));
            engine::Node& claimed = day.addChild("Claimed");
            claimed.setActive(false);
            daily.claimedImg.emplace_back(claimed);
            engine::Node& amount = day.addChild("Amount");
            amount.addText();
            daily.coinTxts.emplace_back(amount);
        }
        engine::Node& popUp = menu.addChild("RewardPopUp");
        popUp.setActive(false);
        popUp.addChild("Text").addText();
        daily.rewardPopUp = popUp;
        daily.rewardTxt = *popUp.find("Text");
        // Reads the fixture's member at each call, so a later "now += 2h" moves the controller's
        // clock without building the window again.
        daily.now = [this] { return now; };
    }

    // Enters the menu scene (again), which runs the due check.
    void enterMenu()
    {
        // The first entry has to go through the hand-over from the start scene; later ones load
        // the menu scene directly. daily() and node() look their objects up on each call, so they
        // keep working after the reload.
        if (engine.activeSceneName() == "Start")
            handOver();
        else {
            engine.loadScene(AuthController::menuScene);
            frames(2);
        }
    }
    // Puts the signed-in profile in the state left by a claim made that long before now; call it
    // before enterMenu. currentDay is the zero-based day offered next, so 3 means that days 0 to 2
    // were taken. A negative duration puts the stamp in the future.
    void claimedAgo(Clock::duration ago, int currentDay)
    {
        auth().user.isClaimed = 1;
        auth().user.CurrentDay = currentDay;
        auth().user.PreviousDate = previousDateText(std::chrono::time_point_cast<TickDuration>(now - ago));
    }

    DailyRewardSystem& daily() { return *engine.findObject("Menu")->getController<DailyRewardSystem>(); }
    bool windowOpen() { return node("Menu/DailyReward").activeSelf(); }
    // Gives the one highlighted day, -1 for none and -2 for several. With days 0, 1 and 2 lit,
    // found goes 0, -2, -2, so a third lit day cannot pass for a single one.
    int highlighted()
    {
        int found = -1;
        for (int i = 0; i < 7; ++i)
            if (node("Menu/DailyReward/Day" + std::to_string(i) + "/Highlight").image->enabled)
                found = found == -1 ? i : -2;
        return found;
    }
    std::string amount(int day) { return node("Menu/DailyReward/Day" + std::to_string(day) + "/Amount").text->text; }
    bool claimedMark(int day) { return node("Menu/DailyReward/Day" + std::to_string(day) + "/Claimed").activeSelf(); }
    bool coin(int day) { return node("Menu/DailyReward/Day" + std::to_string(day) + "/Coin").activeSelf(); }
    // Polls the backend, as the save arrives some time after the claim. A new profile also has
    // CurrentDay 0, so the isClaimed condition is what tells a stored wrap to day 0 from a profile
    // never claimed on.
    bool waitForStoredDay(int day)
    {
        return waitFor([&] {
            auto stored = backend.storedProfile(auth().user.userId);
            return stored && (*stored)["CurrentDay"] == day && (*stored)["isClaimed"] == 1;
        });
    }

    // A fixed instant, so the elapsed times do not depend on when the tests run.
    Clock::time_point now = Clock::time_point(std::chrono::seconds(1'800'000'000));
};

TEST_F(DailyRewardTest, ANewAccountIsOfferedDayOneWithEveryAmount)
{
    enterMenu();
    EXPECT_TRUE(log.contains("data laoded"));
    EXPECT_TRUE(windowOpen());
    EXPECT_EQ(highlighted(), 0);
    const char* amounts[] = {"50 Coins", "100 Coins", "150 Coins", "200 Coins", "300 Coins", "400 Coins", "1000 Coins"};
    for (int day = 0; day < 7; ++day) {
        EXPECT_EQ(amount(day), amounts[day]) << day;
        EXPECT_TRUE(coin(day));
        EXPECT_FALSE(claimedMark(day));
    }
}

// One elapsed time and whether the reward is due after it. GoogleTest finds PrintTo through the
// argument's type and prints the name instead of raw bytes.
struct DueCase {
    const char* name;
    Clock::duration ago;
    bool due;
    friend void PrintTo(const DueCase& c, std::ostream* out) { *out << c.name; }
};

class DueRule : public DailyRewardTest, public ::testing::WithParamInterface<DueCase> {};

// Starts from day 2 so that the highlight also shows the cycle going on, even after three days
// away, and not starting over. A due reward clears isClaimed when the menu is entered; one not yet
// due leaves it at 1.
TEST_P(DueRule, OffersTheRewardAfterTwentyThreeHours)
{
    claimedAgo(GetParam().ago, 2);
    enterMenu();
    EXPECT_EQ(windowOpen(), GetParam().due);
    EXPECT_EQ(auth().user.isClaimed, GetParam().due ? 0 : 1);
    if (GetParam().due) {
        EXPECT_EQ(highlighted(), 2);
    }
}

// The first two cases sit on either side of the border: 22:59 is too early, exactly 23 hours is
// enough. The last has a stamp five hours ahead of the clock, so the elapsed time is negative and
// nothing is offered.
INSTANTIATE_TEST_SUITE_P(Elapsed, DueRule,
                         ::testing::Values(DueCase{"TwentyTwoHoursFiftyNine", 22h + 59min, false},
                                           DueCase{"TwentyThreeHours", 23h, true},
                                           DueCase{"ThreeDays", 72h, true},
                                           DueCase{"AClockSetBack", -5h, false}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(DailyRewardTest, DaysClaimedInThisCycleShowTheirMarks)
{
    // Thirty hours is past the border, so the window opens; days below CurrentDay carry the mark
    // in place of the coin.
    claimedAgo(30h, 3);
    enterMenu();
    for (int day = 0; day < 3; ++day) {
        EXPECT_TRUE(claimedMark(day)) << day;
        EXPECT_FALSE(coin(day)) << day;
    }
    for (int day = 3; day < 7; ++day) {
        EXPECT_FALSE(claimedMark(day)) << day;
        EXPECT_TRUE(coin(day)) << day;
    }
    EXPECT_EQ(amount(3), "200 Coins");
    EXPECT_EQ(amount(6), "1000 Coins");
    EXPECT_EQ(highlighted(), 3);
}

// Follows one claim through the profile in memory, the pop-up and the stored copy. Day index 0
// pays 50 chips, and CurrentDay moves to 1.
TEST_F(DailyRewardTest, AClaimAddsTheDaysChipsAndStampsTheProfile)
{
    int chips = auth().user.chips;
    enterMenu();
    daily().ClaimReward();
    EXPECT_EQ(auth().user.chips, chips + 50);
    EXPECT_FALSE(windowOpen());
    EXPECT_TRUE(node("Menu/RewardPopUp").activeSelf());
    EXPECT_EQ(node("Menu/RewardPopUp/Text").text->text, "50 Coins");
    EXPECT_EQ(auth().user.CurrentDay, 1);
    EXPECT_EQ(auth().user.isClaimed, 1);
    EXPECT_EQ(parsePreviousDate(auth().user.PreviousDate), std::chrono::time_point_cast<TickDuration>(now));
    // Has to succeed before the stored profile is dereferenced below.
    ASSERT_TRUE(waitForStoredDay(1));
    auto stored = *backend.storedProfile(auth().user.userId);
    EXPECT_EQ(stored["chips"], chips + 50);
    EXPECT_EQ(stored["PreviousDate"], auth().user.PreviousDate);

    // Not again the same day.
    now += 2h;
    enterMenu();
    EXPECT_FALSE(windowOpen());
}

// Index 6 is the last day: it pays 1000 and CurrentDay returns to 0 instead of reaching 7.
TEST_F(DailyRewardTest, DaySevenGoesBackToDayOne)
{
    claimedAgo(24h, 6);
    int chips = auth().user.chips;
    enterMenu();
    daily().ClaimReward();
    EXPECT_EQ(auth().user.chips, chips + 1000);
    EXPECT_EQ(auth().user.CurrentDay, 0);
    ASSERT_TRUE(waitForStoredDay(0));

    // The claim was stamped with now, so this is exactly 23 hours later. With CurrentDay at 0 no
    // day lies below it, and the seven marks are gone.
    now += 23h;
    enterMenu();
    EXPECT_TRUE(windowOpen());
    EXPECT_EQ(highlighted(), 0);
    for (int day = 0; day < 7; ++day)
        EXPECT_FALSE(claimedMark(day)) << day;
}

// The first entry already clears isClaimed, so the second finds a pending reward and offers the
// same day again, without the clock moving.
TEST_F(DailyRewardTest, ARewardLeftUnclaimedIsOfferedAgain)
{
    claimedAgo(25h, 4);
    enterMenu();
    EXPECT_TRUE(windowOpen());
    enterMenu();
    EXPECT_TRUE(windowOpen());
    EXPECT_EQ(highlighted(), 4);
    EXPECT_EQ(auth().user.CurrentDay, 4);
}

TEST_F(DailyRewardTest, AmountsAreTheRemoteValuesAtTheMomentOfUse)
{
    backend.setRemoteValue("day1", "75");
    bool fetched = false;
    // Activation is nested in the fetch callback because it puts fetched values into use; the flag
    // is set only when both have finished.
    backend.client().fetch(std::chrono::seconds(0), [&](const auto&) {
        backend.client().activate([&](bool) { fetched = true; });
    });
    ASSERT_TRUE(waitFor([&] { return fetched; }));
    int chips = auth().user.chips;
    enterMenu();
    EXPECT_EQ(amount(0), "75 Coins");
    daily().ClaimReward();
    EXPECT_EQ(auth().user.chips, chips + 75);
    EXPECT_EQ(node("Menu/RewardPopUp/Text").text->text, "75 Coins");
}

// No frame runs between the two calls. A second claim would pay day index 1 as well, giving 150
// chips instead of 50 and CurrentDay 2.
TEST_F(DailyRewardTest, TwoPressesInOneFrameClaimOnce)
{
    int chips = auth().user.chips;
    enterMenu();
    daily().ClaimReward();
    daily().ClaimReward();
    EXPECT_EQ(auth().user.chips, chips + 50);
    EXPECT_EQ(auth().user.CurrentDay, 1);
}

} // namespace
} // namespace Callbreak::testing
