// The Android-side advertising SDK behind the bridge: its start through the
// static "initWith" with an engine-side listener (OrvexaAdsClient), and the
// Java-backed clients of the four kinds. Needs the Java VM (services_java)
// and the activity set there.
#pragma once

#include "ads/AdClients.h"
#include "services/java/Proxy.h"

#include <functional>
#include <memory>
#include <string>

namespace Orvexa::Android {

// The listener of the SDK's start: "onInitSuccess"() and "onInitFailed"(an
// enum whose name is the reason).
class OrvexaAdsClient {
public:
    OrvexaAdsClient(std::function<void()> onInitSuccess, std::function<void(std::string reason)> onInitFailed);
    const services::java::Proxy& proxy() const { return listener; }

private:
    std::function<void()> succeeded;
    std::function<void(std::string)> failed;
    services::java::Proxy listener; // last: goes first
};

class AndroidAdsSdk final : public Common::IAdsSdk {
public:
    // The configuration reaching Java is new "AppConfig$Builder"(activity),
    // "withAppId"(app id), "build"(). When any step fails in Java the start
    // fails at once with its reason.
    void InitWith(const AppConfig& config, std::function<void()> onInitSuccess,
                  std::function<void(std::string reason)> onInitFailed) override;

    std::unique_ptr<Common::IAppOpenClient> CreateAppOpenClient() override;
    std::unique_ptr<Common::IBannerClient> CreateBannerClient() override;
    std::unique_ptr<Common::IInterstitialClient> CreateInterstitialClient() override;
    std::unique_ptr<Common::IRewardClient> CreateRewardClient() override;

private:
    std::unique_ptr<OrvexaAdsClient> client;
};

} // namespace Orvexa::Android
