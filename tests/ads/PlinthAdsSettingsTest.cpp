// The settings asset and the start configuration: the first settings made
// are the ones every property reads, and building a configuration passes
// the app id alone.
#include "ads/AppConfig.h"
#include "ads/PlinthAdsSettings.h"

#include <gtest/gtest.h>

namespace Orvexa {
namespace {

// Checks the process-wide settings object, the reading of the JSON asset and the configuration
// builder. The static accessors work on whichever settings object registered first, and give null
// or empty text when there is none. Tests here must therefore let their settings go out of scope,
// or the first check would find a leftover.
TEST(PlinthAdsSettingsTest, TheFirstSettingsMadeAreTheProcessWideOnes)
{
    EXPECT_EQ(PlinthAdsSettings::Instance(), nullptr);
    EXPECT_EQ(PlinthAdsSettings::AppId(), "");
    {
        PlinthAdsSettings first;
        // Making a second object does not displace the first: SetAppId reaches `first` alone.
        PlinthAdsSettings second;
        EXPECT_EQ(PlinthAdsSettings::Instance(), &first);
        PlinthAdsSettings::SetAppId("app");
        EXPECT_EQ(first.PlinthAppId, "app");
        EXPECT_EQ(second.PlinthAppId, "");
        EXPECT_EQ(PlinthAdsSettings::AppId(), "app");
    }
    // The instance is cleared when its object is destroyed, so no dangling pointer remains.
    EXPECT_EQ(PlinthAdsSettings::Instance(), nullptr);
}

TEST(PlinthAdsSettingsTest, TheShippedAssetHasAnAppIdAndNoMediation)
{
    PlinthAdsSettings settings;
    ASSERT_TRUE(settings.Read(PlinthAdsSettings::ShippedAsset()));
    EXPECT_FALSE(settings.PlinthAppId.empty());
    EXPECT_FALSE(settings.isMediationEnabled);
}

TEST(PlinthAdsSettingsTest, ReadingKeepsDefaultsForMissingFieldsAndRefusesOtherText)
{
    PlinthAdsSettings settings;
    ASSERT_TRUE(settings.Read(R"({"PlinthAppId": "x", "isNetworkEnabled": true})"));
    EXPECT_EQ(settings.PlinthAppId, "x");
    EXPECT_TRUE(settings.isNetworkEnabled);
    EXPECT_FALSE(settings.isNetworkPlugin);
    EXPECT_EQ(settings.networkAndroidAppId, "");

    // A refused text must leave earlier values whole, even when it is valid JSON with a number for
    // the app id.
    for (const char* text : {"", "[]", R"({"PlinthAppId": 5})", "{"}) {
        EXPECT_FALSE(settings.Read(text)) << text;
        EXPECT_EQ(settings.PlinthAppId, "x") << text;
    }
}

TEST(PlinthAdsSettingsTest, BuildingAConfigurationCopiesTheAppIdOnly)
{
    AppConfig::Builder builder;
    AppConfig config = builder.withAppId("id").enableInstallTracking(true).Build();
    // The builder remembers the tracking choice, but Build does not carry it into the
    // configuration.
    EXPECT_TRUE(builder.CanTrack);
    EXPECT_EQ(config.appId, "id");
    EXPECT_FALSE(config.canTrack);
}

} // namespace
} // namespace Orvexa
