// The client of one full-screen Java advertisement (app-open, interstitial
// or rewarded): it creates the SDK's Java object with the activity and
// itself, through a proxy, as the listener, calls it by name, and raises
// its events on the SDK's thread as the callbacks come.
#pragma once

#include "ads/AdClients.h"
#include "ads/android/JavaNames.h"
#include "services/java/Object.h"
#include "services/java/Proxy.h"

#include <string>
#include <string_view>
#include <vector>

namespace Orvexa::Android {

template <class Interface>
class FullScreenClient final : public Interface {
public:
    explicit FullScreenClient(const FullScreenNames& names);

    // "loadAd"(ad unit, activity), or "loadAppOpen" for the app-open kind.
    void LoadAd(const std::string& adUnitId) override;
    void Show() override;
    void Destroy() override;

private:
    void callback(std::string_view method, const std::vector<services::java::Value>& args);

    const FullScreenNames& names;
    services::java::Proxy listener;
    services::java::Object ad;
};

using AppOpenClient = FullScreenClient<Common::IAppOpenClient>;
using InterstitialClient = FullScreenClient<Common::IInterstitialClient>;
using RewardAdClient = FullScreenClient<Common::IRewardClient>;

} // namespace Orvexa::Android
