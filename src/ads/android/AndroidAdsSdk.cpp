/*
 * Starts the Java SDK and makes the Java-backed clients. InitWith first makes a listener that Java
 * can call, then builds the configuration and hands both to the SDK. The outcome comes back
 * through the listener, or straight from InitWith when a step fails before the SDK has taken over.
 */
#include "ads/android/AndroidAdsSdk.h"

#include "ads/android/BannerClient.h"
#include "ads/android/FullScreenClient.h"
#include "ads/android/JavaNames.h"
#include "services/java/Object.h"
#include "services/java/Vm.h"

namespace Orvexa::Android {

using services::java::Object;
using services::java::Value;

OrvexaAdsClient::OrvexaAdsClient(std::function<void()> onInitSuccess, std::function<void(std::string reason)> onInitFailed)
    : succeeded(std::move(onInitSuccess)), failed(std::move(onInitFailed)),
      listener(sdkListener, [this](std::string_view method, const std::vector<Value>& args) {
          if (method == "onInitSuccess") {
              succeeded();
          } else if (method == "onInitFailed") {
              // The reason is the name of the enum passed as first argument. Without such an
              // object it is "no reason", and if asking for the name fails, that error is the
              // reason.
              const auto* error = args.empty() ? nullptr : std::get_if<Object>(&args[0]);
              auto name = error ? error->call<std::string>("name") : services::java::Result<std::string>{{}, "no reason"};
              failed(name.ok() ? name.value : name.error);
          }
      })
{
}

void AndroidAdsSdk::InitWith(const AppConfig& config, std::function<void()> onInitSuccess,
                             std::function<void(std::string reason)> onInitFailed)
{
    // The member keeps the listener alive after InitWith returns, since the answer may come later.
    // onInitFailed is copied, not moved, because the failures below still call it.
    client = std::make_unique<OrvexaAdsClient>(std::move(onInitSuccess), onInitFailed);
    if (client->proxy().object().isNull()) {
        onInitFailed(client->proxy().error());
        return;
    }
    auto builder = Object::create(configBuilderClass, {services::java::currentActivity()});
    // Each step runs only if the one before it succeeded; otherwise the failed result is carried
    // along. If "withAppId" fails, "build" and "initWith" are skipped and its error reaches
    // onInitFailed.
    auto withId = builder.ok() ? builder.value.call<Object>("withAppId", {config.appId}) : builder;
    auto built = withId.ok() ? withId.value.call<Object>("build") : withId;
    auto started = built.ok() ? Object::callStatic(sdkClass, "initWith", {built.value, client->proxy().object()})
                              : services::java::Result<void>{built.error};
    if (!started.ok())
        onInitFailed(started.error);
}

std::unique_ptr<Common::IAppOpenClient> AndroidAdsSdk::CreateAppOpenClient()
{
    return std::make_unique<AppOpenClient>(appOpenNames);
}

std::unique_ptr<Common::IBannerClient> AndroidAdsSdk::CreateBannerClient() { return std::make_unique<BannerClient>(); }

std::unique_ptr<Common::IInterstitialClient> AndroidAdsSdk::CreateInterstitialClient()
{
    return std::make_unique<InterstitialClient>(interstitialNames);
}

std::unique_ptr<Common::IRewardClient> AndroidAdsSdk::CreateRewardClient()
{
    return std::make_unique<RewardAdClient>(rewardNames);
}

} // namespace Orvexa::Android
