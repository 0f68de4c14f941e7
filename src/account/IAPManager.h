// The shop's coin packs: consumable store products whose payout quantity is
// the number of coins a purchase adds to the profile.
#pragma once

#include "account/AlertPanel.h"
#include "engine/Controller.h"
#include "services/Store.h"

#include <string>

namespace Callbreak {

class IAPManager : public engine::Controller {
public:
    static constexpr const char* pack1 = "com.callbreak.pack1";
    static constexpr const char* pack2 = "com.callbreak.pack2";
    static constexpr const char* pack3 = "com.callbreak.pack3";
    static constexpr const char* pack4 = "com.callbreak.pack4";
    static constexpr const char* pack5 = "com.callbreak.pack5";

    // The menu's alert panel, found on this object when it starts.
    AlertPanel* menuController = nullptr;
    // Scene data: the store the purchase buttons buy from.
    services::Store* store = nullptr;

    void onStart() override;
    // A purchase button: buys one of `productId`; the store answers with
    // one of the two operations below.
    void Buy(const std::string& productId);
    void OnPurchasingComplete(const services::Product& product);
    void OnPurchasedFailed(const services::Product& product, services::PurchaseFailureReason failureReason);
};

// A payout quantity in its shortest decimal form without an exponent:
// "5000", "100000", "2500.5".
std::string payoutText(double payout);

} // namespace Callbreak
