// The ads bridge's settings asset "PlinthSettings": the SDK app id and the
// mediation switches a build may set. Only the app id is used at run time.
// The first instance made registers itself as the process-wide one, and
// the properties read and write that one, so every copy of the settings
// agrees.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Orvexa {

class PlinthAdsSettings {
public:
    std::string PlinthAppId;
    bool isMediationEnabled = false;
    bool isNetworkPlugin = false;
    bool isNetworkEnabled = false;
    std::string networkAndroidAppId;

    PlinthAdsSettings();
    ~PlinthAdsSettings();
    PlinthAdsSettings(const PlinthAdsSettings&) = delete;
    PlinthAdsSettings& operator=(const PlinthAdsSettings&) = delete;

    // The registered settings; nullptr while none lives.
    static PlinthAdsSettings* Instance();

    // The SDK app id of the registered settings ("" while none lives).
    static std::string AppId();
    static void SetAppId(std::string appId);

    // Fills the fields from the asset's JSON text (fields left out keep
    // their defaults); false, with the fields untouched, for text that is
    // not a JSON object of that form.
    bool Read(std::string_view json);

    // The asset shipped with the game (src/ads/PlinthSettings.json).
    static std::string_view ShippedAsset();
};

} // namespace Orvexa
