/*
 * Drives one Java banner object and turns its listener's calls into the client's events. The
 * constructor makes the listener first, because the Java banner takes it as an argument. Commands
 * go through call, which logs a failure, and events are raised directly on the thread that Java
 * calls from.
 */
#include "ads/android/BannerClient.h"

#include "ads/android/JavaNames.h"
#include "base/Log.h"
#include "services/java/Vm.h"

namespace Orvexa::Android {

using services::java::Object;
using services::java::Value;

BannerClient::BannerClient()
    : listener(bannerListener, [this](std::string_view method, const std::vector<Value>& args) { callback(method, args); })
{
    // With no listener the Java banner is not created at all; the reason is only logged, as a
    // constructor has no result to return.
    if (listener.object().isNull()) {
        base::Log::write("Java listener ", bannerListener, " not made: ", listener.error());
        return;
    }
    auto made = Object::create(bannerClass, {services::java::currentActivity(), listener.object()});
    if (!made.ok())
        base::Log::write("Java advertisement ", bannerClass, " not made: ", made.error);
    banner = made.value;
}

// Logs a failure and also returns it; LoadAd is the one caller that acts on the result.
services::java::Result<void> BannerClient::call(const char* method, const std::vector<Value>& args)
{
    auto called = banner.call(method, args);
    if (!called.ok())
        base::Log::write(bannerClass, ".", method, " failed: ", called.error);
    return called;
}

void BannerClient::CreateBanner(const std::string& adUnitId, BannerSize size, std::optional<BannerPosition> position)
{
    // Java receives the enums as 32-bit integers. Without a position the argument is left out,
    // which selects the two-argument "create" instead of passing a made-up place.
    auto sizeNumber = static_cast<std::int32_t>(size);
    if (position)
        call("create", {adUnitId, sizeNumber, static_cast<std::int32_t>(*position)});
    else
        call("create", {adUnitId, sizeNumber});
}

// A load the SDK never took is reported as its failure.
void BannerClient::LoadAd()
{
    if (auto called = call("loadAd"); !called.ok())
        OnAdFailedToLoad.invoke(called.error);
}

void BannerClient::Show() { call("show"); }

void BannerClient::Hide() { call("hide"); }

void BannerClient::Destroy() { call("destroy"); }

void BannerClient::callback(std::string_view method, const std::vector<Value>& args)
{
    if (method == "onAdLoaded") {
        base::Log::write("Banner Client Ad Load");
        OnAdLoaded.invoke();
    } else if (method == "onAdFailedToLoad") {
        // A missing or non-string first argument still counts as a failed load, reported with an
        // empty message.
        const auto* error = args.empty() ? nullptr : std::get_if<std::string>(&args[0]);
        OnAdFailedToLoad.invoke(error ? *error : std::string());
    } else if (method == "onAdOpened") {
        OnAdOpened.invoke();
    } else if (method == "onRefresh") {
        OnRefresh.invoke();
    }
}

} // namespace Orvexa::Android
