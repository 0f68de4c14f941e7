// The sign-in controller's view of the network: the internet check with its
// pop-up, and the kind of connection the device uses.
#include "account/AuthController.h"

#include "base/Log.h"
#include "engine/WidgetSetters.h"

namespace Callbreak {

void AuthController::CheckIntenet() { startRoutine(CheckInternetConnection()); }

engine::Routine AuthController::CheckInternetConnection()
{
    auto timeout = std::chrono::milliseconds(static_cast<long long>(internetCheckTimeout * 1000));
    // The request resolves within its time-out, answered or not.
    engine::WebResponse answer = co_await platform.webGet(internetCheckAddress, timeout);
    bool available = answer.ok();
    base::Log::write(available ? "Success" : "Error");
    internetChecked(available);
}

void AuthController::internetChecked(bool available)
{
    base::Log::write(available ? "Internet Available!" : "Internet Not Available");
    engine::setShown(internetPopUp, !available);
}

void AuthController::trackConnection()
{
    auto reach = platform.reachability ? platform.reachability() : services::NetworkReachability::NotReachable;
    if (reach == services::NetworkReachability::NotReachable)
        return;
    bool carrier = reach == services::NetworkReachability::ReachableViaCarrierDataNetwork;
    ConnectionType now = carrier ? ConnectionType::mobile : ConnectionType::wifi;
    if (connectionType == ConnectionType::none) {
        connectionType = now;
        return;
    }
    if (connectionType == now)
        return;
    connectionType = now;
    if (OnNetworkSwitch.listenerCount() > 0)
        OnNetworkSwitch.invoke();
}

} // namespace Callbreak
