// The desktop's store: the catalogue file shipped with the game, and a
// confirmation dialog per purchase whose buy button completes it and whose
// cancel button fails it with "UserCancelled". No money changes hands.
#pragma once

#include "engine/Engine.h"
#include "services/DialogStyle.h"
#include "services/Store.h"

namespace services {

class StandInStore final : public Store {
public:
    // `engine` must outlive the store.
    StandInStore(engine::Engine& engine, std::vector<Product> catalogue, DialogStyle style);

    const std::vector<Product>& products() const override { return catalogue; }
    const Product* product(const std::string& id) const override;
    // Opens the dialog "PurchaseDialog" with the buttons "Buy" and "Cancel".
    // A product the catalogue lacks fails with ProductUnavailable, and a
    // purchase while another's dialog is open with ExistingPurchasePending.
    void purchase(const std::string& productId, std::function<void(const Product&)> completed,
                  std::function<void(const Product&, PurchaseFailureReason)> failed) override;

private:
    engine::Engine& engine;
    std::vector<Product> catalogue;
    DialogStyle style;
    engine::NodeRef dialog;
};

} // namespace services
