// The platform store for consumable in-app purchases, as the game sees it:
// a catalogue of products and a purchase that completes or fails. The
// desktop has a stand-in (StandInStore) behind the same interface.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace services {

struct Product {
    std::string id;
    std::string title;
    // As the store shows it, currency included.
    std::string priceText;
    // The payout quantity of the product's definition: coins for a coin
    // pack. May have a fraction.
    double payout = 0;
};

enum class PurchaseFailureReason {
    PurchasingUnavailable,
    ExistingPurchasePending,
    ProductUnavailable,
    PaymentDeclined,
    UserCancelled,
    Unknown,
};
// The reason's name as stores report it ("UserCancelled").
const char* reasonName(PurchaseFailureReason reason);

class Store {
public:
    virtual ~Store() = default;
    virtual const std::vector<Product>& products() const = 0;
    // The product with this id; nullptr when the catalogue has none.
    virtual const Product* product(const std::string& id) const = 0;
    // Buys one of `productId`. Exactly one of the completions runs, once, on
    // the main thread, in a later frame.
    virtual void purchase(const std::string& productId, std::function<void(const Product&)> completed,
                          std::function<void(const Product&, PurchaseFailureReason)> failed) = 0;
};

} // namespace services
