// The stand-in store: its catalogue file and the confirmation dialog's two
// ways out, and the refusals a store gives.
#include "services/StandInStore.h"

#include "EngineFixture.h"
#include "services/StoreCatalogue.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

namespace services {
namespace {

// Buys from a store that shows a confirmation dialog, and checks the catalogue text that supplies
// its products. The purchase tests parse this small catalogue, build the store from it and press
// the dialog's buttons, while two lists record which purchases completed and which failed. The
// catalogue tests feed the parser good and bad text, and finally read the shipped file.
const char* catalogueText = R"({"products": [
    {"id": "com.callbreak.pack1", "title": "Pile of chips", "price": "$0.99", "payout": 5000},
    {"id": "com.callbreak.pack2", "title": "Bag of chips", "price": "$1.99", "payout": 2500.5}
]})";

class StandInStoreTest : public engine::testing::EngineFixture {
protected:
    void SetUp() override
    {
        std::string error;
        auto products = parseStoreCatalogue(catalogueText, error);
        ASSERT_TRUE(products) << error;
        // The store needs parsed products, so it is built here and held in an optional; the check
        // above stops the test before an empty result could be dereferenced.
        store.emplace(engine, *products, DialogStyle{});
        engine.registerScene("Menu", [](engine::Node&) {});
        engine.loadScene("Menu");
    }
    // Writes a failure as id and reason in one string, so a test can compare both at once. The
    // frame afterwards lets the dialog open before a button is pressed.
    void buy(const std::string& id)
    {
        store->purchase(
            id, [this](const Product& product) { completed.push_back(product.id); },
            [this](const Product& product, PurchaseFailureReason reason) {
                failed.push_back(product.id + " " + reasonName(reason));
            });
        frames(1);
    }
    void press(const std::string& path)
    {
        ASSERT_TRUE(engine.clickObject(path)) << path;
        frames(1);
    }

    std::optional<StandInStore> store;
    std::vector<std::string> completed;
    std::vector<std::string> failed;
};

TEST_F(StandInStoreTest, TheBuyButtonCompletesThePurchase)
{
    buy("com.callbreak.pack1");
    EXPECT_EQ(engine.findObject("PurchaseDialog/Panel/Price")->text->text, "$0.99");
    press("PurchaseDialog/Panel/Buy");
    EXPECT_EQ(completed, std::vector<std::string>{"com.callbreak.pack1"});
    EXPECT_TRUE(failed.empty());
    // The dialog is looked for one frame after the purchase has completed.
    frames(1);
    EXPECT_EQ(engine.findObject("PurchaseDialog"), nullptr);
    // A consumable: it can be bought again.
    buy("com.callbreak.pack1");
    press("PurchaseDialog/Panel/Buy");
    EXPECT_EQ(completed.size(), 2u);
}

TEST_F(StandInStoreTest, TheCancelButtonFailsWithUserCancelled)
{
    buy("com.callbreak.pack2");
    press("PurchaseDialog/Panel/Cancel");
    EXPECT_EQ(failed, std::vector<std::string>{"com.callbreak.pack2 UserCancelled"});
    EXPECT_TRUE(completed.empty());
}

TEST_F(StandInStoreTest, UnknownAndOverlappingPurchasesAreRefused)
{
    buy("com.callbreak.pack9");
    // An id outside the catalogue is refused without a dialog.
    EXPECT_EQ(failed, std::vector<std::string>{"com.callbreak.pack9 ProductUnavailable"});
    EXPECT_EQ(engine.findObject("PurchaseDialog"), nullptr);
    buy("com.callbreak.pack1");
    buy("com.callbreak.pack2");
    // The second purchase is turned away while the first dialog is open, and the first can still
    // be completed.
    EXPECT_EQ(failed.back(), "com.callbreak.pack2 ExistingPurchasePending");
    press("PurchaseDialog/Panel/Buy");
    EXPECT_EQ(completed, std::vector<std::string>{"com.callbreak.pack1"});
}

TEST(StoreCatalogue, ReadsProductsWithTheirPayouts)
{
    std::string error;
    auto products = parseStoreCatalogue(catalogueText, error);
    ASSERT_TRUE(products) << error;
    ASSERT_EQ(products->size(), 2u);
    EXPECT_EQ((*products)[1].id, "com.callbreak.pack2");
    EXPECT_EQ((*products)[1].title, "Bag of chips");
    EXPECT_EQ((*products)[1].priceText, "$1.99");
    EXPECT_DOUBLE_EQ((*products)[1].payout, 2500.5);
}

TEST(StoreCatalogue, RefusesWhatIsNotACatalogue)
{
    // The cases are text that is not JSON, a root that is not an object, products that are not an
    // array, a missing price, a missing id, payouts of zero, below zero, too large or given as a
    // string, and an id used twice.
    for (const char* bad : {
             "not json",
             R"([])",
             R"({"products": {}})",
             R"({"products": [{"price": "$1", "payout": 5}]})",
             R"({"products": [{"id": "a", "payout": 5}]})",
             R"({"products": [{"id": "a", "price": "$1", "payout": 0}]})",
             R"({"products": [{"id": "a", "price": "$1", "payout": -3}]})",
             R"({"products": [{"id": "a", "price": "$1", "payout": 2e9}]})",
             R"({"products": [{"id": "a", "price": "$1", "payout": "5"}]})",
             R"({"products": [{"id": "a", "price": "$1", "payout": 5}, {"id": "a", "price": "$2", "payout": 6}]})",
         }) {
        std::string error;
        EXPECT_FALSE(parseStoreCatalogue(bad, error)) << bad;
        // A refusal must also leave a message, since the empty result alone does not say what was
        // wrong.
        EXPECT_FALSE(error.empty()) << bad;
    }
}

TEST(StoreCatalogue, TheShippedCatalogueHasTheFivePacks)
{
    std::string error;
    // The path comes from a macro, so this reads the real file instead of the text above.
    auto products = readStoreCatalogue(CALLBREAK_STORE_CATALOGUE, error);
    ASSERT_TRUE(products) << error;
    ASSERT_EQ(products->size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ((*products)[static_cast<std::size_t>(i)].id, "com.callbreak.pack" + std::to_string(i + 1));
    // Each pack must pay strictly more than the one before it, so equal payouts fail too.
    for (std::size_t i = 1; i < products->size(); ++i)
        EXPECT_GT((*products)[i].payout, (*products)[i - 1].payout);
}

} // namespace
} // namespace services
