// What the bridge says to the Android-side advertising SDK: its class,
// listener and method names, and the lines each client writes on the SDK's
// callbacks.
#pragma once

namespace Orvexa::Android {

inline constexpr const char* sdkClass = "com.orvexa.core.OrvexaAds";
inline constexpr const char* sdkListener = "com.orvexa.core.interfaces.OrvexaAdsEventsListener";
inline constexpr const char* configBuilderClass = "com.orvexa.core.AppConfig$Builder";
inline constexpr const char* bannerClass = "com.orvexa.plinthtessel.Banner";
inline constexpr const char* bannerListener = "com.orvexa.plinthtessel.TesselBannerAdListener";

// The full-screen kinds differ only in these.
struct FullScreenNames {
    const char* javaClass;
    const char* listener;
    const char* loadMethod;
    const char* loadedLine;
    const char* failedToLoadLine;
    const char* failedToShowLine;
    const char* destroyLine; // nullptr: none
};

inline constexpr FullScreenNames appOpenNames{
    "com.orvexa.plinthtessel.AppOpen", "com.orvexa.plinthtessel.TesselAppOpenAdListener", "loadAppOpen",
    "Inter Ad loaded", "Inter Ad failed to load", "Inter Ad failed to show", nullptr};
inline constexpr FullScreenNames interstitialNames{
    "com.orvexa.plinthtessel.Interstitial", "com.orvexa.plinthtessel.TesselInterstitialAdListener", "loadAd",
    "Inter Ad loaded", "Inter Ad failed to load", "Inter Ad failed to show", nullptr};
inline constexpr FullScreenNames rewardNames{
    "com.orvexa.plinthtessel.RewardAd", "com.orvexa.plinthtessel.TesselRewardAdListener", "loadAd",
    "Reward Ad loaded", "Reward Ad failed to load", "Reward Ad failed to show", "Destroy Reward Ad"};

} // namespace Orvexa::Android
