// The client of one Java banner: created with the activity and itself, as a
// proxy, for the listener; "create", "loadAd", "show", "hide", "destroy".
#pragma once

#include "ads/AdClients.h"
#include "services/java/Object.h"
#include "services/java/Proxy.h"

#include <string>
#include <string_view>
#include <vector>

namespace Orvexa::Android {

class BannerClient final : public Common::IBannerClient {
public:
    BannerClient();

    // "create"(ad unit, size, position), or "create"(ad unit, size) for the
    // SDK's default place.
    void CreateBanner(const std::string& adUnitId, BannerSize size, std::optional<BannerPosition> position) override;
    void LoadAd() override;
    void Show() override;
    void Hide() override;
    void Destroy() override;

private:
    void callback(std::string_view method, const std::vector<services::java::Value>& args);
    // Calls `method`; a failure is logged and returned.
    services::java::Result<void> call(const char* method, const std::vector<services::java::Value>& args = {});

    services::java::Proxy listener;
    services::java::Object banner;
};

} // namespace Orvexa::Android
