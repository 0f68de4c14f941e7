/*
 * Keeps the ads settings and fills them from JSON. The first instance registers itself, and the
 * static app id accessors go through that registration, so they have no effect on other instances.
 */
#include "ads/PlinthAdsSettings.h"

#include "base/Json.h"

#include <atomic>

namespace Orvexa {
namespace {

std::atomic<PlinthAdsSettings*> registered{nullptr};

struct Fields {
    std::string PlinthAppId;
    bool isMediationEnabled = false;
    bool isNetworkPlugin = false;
    bool isNetworkEnabled = false;
    std::string networkAndroidAppId;
};
// A key left out of the JSON takes its value from a default-built Fields: {"PlinthAppId": "x"}
// gives the id "x", all three switches false and an empty networkAndroidAppId.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Fields, PlinthAppId, isMediationEnabled, isNetworkPlugin,
                                                isNetworkEnabled, networkAndroidAppId)

} // namespace

PlinthAdsSettings::PlinthAdsSettings()
{
    PlinthAdsSettings* none = nullptr;
    registered.compare_exchange_strong(none, this);
}

PlinthAdsSettings::~PlinthAdsSettings()
{
    PlinthAdsSettings* self = this;
    // Does nothing unless this instance is the registered one.
    registered.compare_exchange_strong(self, nullptr);
}

PlinthAdsSettings* PlinthAdsSettings::Instance() { return registered.load(); }

std::string PlinthAdsSettings::AppId()
{
    auto* settings = Instance();
    return settings ? settings->PlinthAppId : std::string();
}

void PlinthAdsSettings::SetAppId(std::string appId)
{
    if (auto* settings = Instance())
        settings->PlinthAppId = std::move(appId);
}

bool PlinthAdsSettings::Read(std::string_view json)
{
    // Parsed into a separate record first, so a failure leaves the members as they were.
    auto fields = base::readRecord<Fields>(json);
    if (!fields)
        return false;
    PlinthAppId = std::move(fields->PlinthAppId);
    isMediationEnabled = fields->isMediationEnabled;
    isNetworkPlugin = fields->isNetworkPlugin;
    isNetworkEnabled = fields->isNetworkEnabled;
    networkAndroidAppId = std::move(fields->networkAndroidAppId);
    return true;
}

} // namespace Orvexa
