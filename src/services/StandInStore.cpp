// The stand-in store's confirmation dialog.
#include "services/StandInStore.h"

namespace services {

using engine::Node;

// Finds products by id and takes each purchase through a dialog under the engine's kept root.
// purchase() either posts a refusal or builds the dialog and returns; the button pressed later
// closes the dialog and reports the outcome. `dialog` ties these together: while it refers to a
// node, further purchases are refused, and clearing it lets the next one in.
const char* reasonName(PurchaseFailureReason reason)
{
    switch (reason) {
    case PurchaseFailureReason::PurchasingUnavailable: return "PurchasingUnavailable";
    case PurchaseFailureReason::ExistingPurchasePending: return "ExistingPurchasePending";
    case PurchaseFailureReason::ProductUnavailable: return "ProductUnavailable";
    case PurchaseFailureReason::PaymentDeclined: return "PaymentDeclined";
    case PurchaseFailureReason::UserCancelled: return "UserCancelled";
    case PurchaseFailureReason::Unknown: return "Unknown";
    }
    return "Unknown";
}

StandInStore::StandInStore(engine::Engine& running, std::vector<Product> products, DialogStyle look)
    : engine(running), catalogue(std::move(products)), style(std::move(look))
{
}

// The pointer leads into the store's own catalogue, so it must not be used after the store is
// gone.
const Product* StandInStore::product(const std::string& id) const
{
    for (const auto& known : catalogue)
        if (known.id == id)
            return &known;
    return nullptr;
}

void StandInStore::purchase(const std::string& productId, std::function<void(const Product&)> completed,
                            std::function<void(const Product&, PurchaseFailureReason)> failed)
{
    const Product* chosen = product(productId);
    if (chosen == nullptr || dialog) {
        // An unknown id has no product to report, so one is made up with the id as its title, no
        // price and a payout of 0.
        Product refused = chosen ? *chosen : Product{productId, productId, "", 0};
        // The unknown id wins: asking for one while a dialog is open still gives
        // ProductUnavailable.
        auto reason = chosen ? PurchaseFailureReason::ExistingPurchasePending : PurchaseFailureReason::ProductUnavailable;
        engine.post([failed, refused, reason] { failed(refused, reason); });
        return;
    }
    // The listeners keep this copy, so they need no pointer into the catalogue when a button is
    // pressed.
    Product bought = *chosen;
    Node& root = engine.keptRoot().addChild("PurchaseDialog");
    root.size = engine::canvasSize;
    dialog = root;
    addBackdrop(root, "Backdrop");
    Node& panel = addPanel(root, style, "Panel", {760, 460}, {0, 0});
    addLabel(panel, "Title", "Confirm your purchase", 42, style.ink, {680, 60}, {0, 160}, engine::TextAlignment::Center,
             true);
    addLabel(panel, "Product", bought.title, 34, style.ink, {680, 50}, {0, 70});
    addLabel(panel, "Price", bought.priceText, 52, style.accent, {680, 70}, {0, -10}, engine::TextAlignment::Center,
             true);
    addLabel(panel, "Note", "Test purchase: nothing is charged.", 24, style.quietInk, {680, 36}, {0, -70});
    // Centres at -160 and 160 with a width of 260 leave a gap of 60 between the two buttons.
    Node& cancel = addButton(panel, style, "Cancel", "Cancel", {260, 86}, {-160, -160}, false);
    Node& buy = addButton(panel, style, "Buy", "Buy", {260, 86}, {160, -160}, true);
    // The dialog goes first, so that a completion may buy again at once; a
    // second press in the same frame finds it gone.
    auto close = [this, &root] {
        // Tested before `root` is used, since that reference is no longer valid once the dialog
        // has been destroyed.
        if (!dialog)
            return false;
        engine.destroy(root);
        // Cleared by hand, so the dialog counts as closed from here on, before the completion
        // runs.
        dialog = engine::NodeRef();
        return true;
    };
    // `close` is captured by value because the listeners outlive this call; its result lets just
    // one of the two buttons report.
    buy.button->onClick.addListener([close, completed, bought] {
        if (close())
            completed(bought);
    });
    cancel.button->onClick.addListener([close, failed, bought] {
        if (close())
            failed(bought, PurchaseFailureReason::UserCancelled);
    });
}

} // namespace services
