// The coin packs: a completed purchase credits the payout's whole part,
// says so in the alert and is counted; a failed one changes nothing.
#include "AuthFixture.h"

#include "account/Chips.h"
#include "account/IAPManager.h"
#include "services/StandInStore.h"

namespace Callbreak::testing {
namespace {

// The menu's alert panel, as far as the shop uses it.
class RecordingAlert : public engine::Controller, public AlertPanel {
public:
    // Joins the three arguments into one string, so a single comparison covers title, message and
    // close button; without the button the " | close" ending is absent.
    void ShowAlert(const std::string& title, const std::string& message, bool showClose) override
    {
        shown.push_back(title + " | " + message + (showClose ? " | close" : ""));
    }
    void CloseAlert() override {}
    std::vector<std::string> shown;
};

// Signs in, enters a menu holding the shop and a recording alert, and then notes the balance, so
// that the tests can check credits as differences from it.
class IAPManagerTest : public AuthFixture {
protected:
    void SetUp() override
    {
        AuthFixture::SetUp();
        menuSetup = [this](engine::Node& menu) {
            // The alert panel is added before the shop, which is handed the store but not the
            // panel.
            menu.addController<RecordingAlert>();
            menu.addController<IAPManager>().store = &store;
        };
        start();
        signInAsGuest();
        handOver();
        chips = auth().user.chips;
    }
    IAPManager& shop() { return *engine.findObject("Menu")->getController<IAPManager>(); }
    RecordingAlert& alert() { return *engine.findObject("Menu")->getController<RecordingAlert>(); }
    bool waitForStoredChips(int expected)
    {
        return waitFor([&] {
            auto stored = backend.storedProfile(auth().user.userId);
            return stored && (*stored)["chips"] == expected;
        });
    }

    // Offers two packs, one with a fractional payout. The engine belongs to the base class, so it
    // exists before this member is initialised.
    services::StandInStore store{engine,
                                 {{IAPManager::pack1, "Handful", "$0.99", 5000}, {IAPManager::pack2, "Odd", "$1", 2500.5}},
                                 services::DialogStyle{}};
    int chips = 0;
};

TEST_F(IAPManagerTest, FindsTheAlertPanelOnItsObject) { EXPECT_EQ(shop().menuController, &alert()); }

// text is the payout as the alert words it; credited is what reaches the balance. The two differ
// when the payout has a fraction.
struct PayoutCase {
    const char* name;
    double payout;
    const char* text;
    int credited;
    friend void PrintTo(const PayoutCase& c, std::ostream* out) { *out << c.name; }
};

class Payout : public IAPManagerTest, public ::testing::WithParamInterface<PayoutCase> {};

// Calls the completion handler directly, without the store's dialog. A payout of 2500.75 is
// announced as "2500.75" but adds 2500, and 0.5 is announced yet adds nothing.
TEST_P(Payout, CreditsTheWholePartAndSaysSo)
{
    shop().OnPurchasingComplete({"com.callbreak.pack1", "Pack", "$1", GetParam().payout});
    ASSERT_EQ(alert().shown.size(), 1u);
    EXPECT_EQ(alert().shown[0],
              std::string("Coins Added!!! | ") + GetParam().text + " coins have been added to your account. | close");
    EXPECT_EQ(auth().user.chips, chips + GetParam().credited);
    ASSERT_TRUE(waitForStoredChips(chips + GetParam().credited));
}

// RoundHundredThousand holds the text to plain digits, as a shortest-form number conversion would
// write 1e+05.
INSTANTIATE_TEST_SUITE_P(Payouts, Payout,
                         ::testing::Values(PayoutCase{"Whole", 5000, "5000", 5000},
                                           PayoutCase{"RoundHundredThousand", 100000, "100000", 100000},
                                           PayoutCase{"WithAFraction", 2500.75, "2500.75", 2500},
                                           PayoutCase{"BelowOne", 0.5, "0.5", 0}),
                         [](const auto& test) { return std::string(test.param.name); });

// The amount is part of the event's name, so each pack size is counted separately. The count
// reaches the backend later and is polled for.
TEST_F(IAPManagerTest, APurchaseIsCountedByItsAmount)
{
    shop().OnPurchasingComplete({"com.callbreak.pack1", "Pack", "$1", 5000});
    ASSERT_TRUE(waitFor([this] { return backend.eventCount("purchased_5000_coin_pack") == 1; }));
}

// The log line joins product id and "failed" without a space, and the check matches it in that
// form.
TEST_F(IAPManagerTest, AFailedPurchaseIsLoggedAndCountedOnly)
{
    shop().OnPurchasedFailed({"com.callbreak.pack3", "Pack", "$5", 40000}, services::PurchaseFailureReason::UserCancelled);
    EXPECT_TRUE(log.contains("com.callbreak.pack3failed UserCancelled"));
    EXPECT_EQ(auth().user.chips, chips);
    EXPECT_TRUE(alert().shown.empty());
    ASSERT_TRUE(waitFor([this] { return backend.eventCount("Purchase_Failed") == 1; }));
}

// Runs both outcomes through the dialog. The frame after Buy lets the dialog appear before the
// click, and the frame after the click lets the result reach the shop. Cancelling takes the
// failure path and leaves the first credit alone.
TEST_F(IAPManagerTest, BuyingThroughTheStoresDialog)
{
    shop().Buy(IAPManager::pack1);
    frames(1);
    ASSERT_TRUE(engine.clickObject("PurchaseDialog/Panel/Buy"));
    frames(1);
    EXPECT_EQ(auth().user.chips, chips + 5000);

    shop().Buy(IAPManager::pack2);
    frames(1);
    ASSERT_TRUE(engine.clickObject("PurchaseDialog/Panel/Cancel"));
    frames(1);
    EXPECT_EQ(auth().user.chips, chips + 5000);
    EXPECT_TRUE(log.contains("com.callbreak.pack2failed UserCancelled"));
}

// 2147483637 plus 1000 does not fit an int, and signed overflow is undefined in C++, so the sum is
// held at 2147483647.
TEST(Chips, ACreditStopsAtTheLargestBalance)
{
    EXPECT_EQ(addChips(100, 50), 150);
    EXPECT_EQ(addChips(std::numeric_limits<int>::max() - 10, 1000), std::numeric_limits<int>::max());
}

} // namespace
} // namespace Callbreak::testing
