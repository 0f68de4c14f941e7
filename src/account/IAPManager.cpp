// Crediting coin packs.
#include "account/IAPManager.h"

#include "account/AuthController.h"
#include "account/Chips.h"
#include "base/Log.h"
#include "engine/Node.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace Callbreak {

std::string payoutText(double payout)
{
    char digits[32];
    // Fixed notation: the shortest form would write 100000 as "1e+05".
    auto end = std::to_chars(digits, digits + sizeof digits, payout, std::chars_format::fixed).ptr;
    return std::string(digits, end);
}

void IAPManager::onStart() { menuController = node().getController<AlertPanel>(); }

// The store must be set before a purchase button is pressed, and this object must outlive the
// purchase, because both completions call back into it.
void IAPManager::Buy(const std::string& productId)
{
    store->purchase(
        productId, [this](const services::Product& product) { OnPurchasingComplete(product); },
        [this](const services::Product& product, services::PurchaseFailureReason reason) {
            OnPurchasedFailed(product, reason);
        });
}

void IAPManager::OnPurchasingComplete(const services::Product& product)
{
    double quantity = product.payout;
    std::string amount = payoutText(quantity);
    // The alert is optional: without a panel the coins are still credited.
    if (menuController != nullptr)
        menuController->ShowAlert("Coins Added!!!", amount + " coins have been added to your account.", true);
    // The whole part only; a payout beyond the balance's range stops there.
    double whole = std::trunc(quantity);
    // The range is checked on the double, because converting one that does not fit an int is
    // undefined. A payout of 2500.5 gives 2500 coins, 3000000000 gives 2147483647, and a negative
    // one gives 0 instead of taking chips away.
    int coins = whole >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                : whole <= 0                             ? 0
                                                         : static_cast<int>(whole);
    auto& auth = *AuthController::instance;
    auth.user.chips = addChips(auth.user.chips, coins);
    // The event name carries the payout before truncation, as in purchased_2500.5_coin_pack.
    auth.auth->logEvent("purchased_" + amount + "_coin_pack");
    auth.SaveData();
}

void IAPManager::OnPurchasedFailed(const services::Product& product, services::PurchaseFailureReason failureReason)
{
    // A failed purchase leaves the profile untouched, so there is nothing to save.
    AuthController::instance->auth->logEvent("Purchase_Failed");
    base::Log::write(product.id, "failed ", services::reasonName(failureReason));
}

} // namespace Callbreak
