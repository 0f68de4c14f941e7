/*
 * Drives one full-screen Java advertisement from creation to destruction. Calls go out by method
 * name on `ad`; the SDK's answers come back through `listener` into callback, which turns the
 * method names it knows into events of the interface. The listener has to exist before the Java
 * object, which takes it as a constructor argument.
 */
#include "ads/android/FullScreenClient.h"

#include "base/Log.h"
#include "services/java/Vm.h"

#include <type_traits>

namespace Orvexa::Android {

using services::java::Object;
using services::java::Value;

// `names` is a reference, so the table passed in must outlive the client, as the constants of
// JavaNames.h do. The lambda holds `this`, so the client must stay in place while the proxy can
// still call it.
template <class Interface>
FullScreenClient<Interface>::FullScreenClient(const FullScreenNames& kind)
    : names(kind), listener(kind.listener, [this](std::string_view method, const std::vector<Value>& args) {
          callback(method, args);
      })
{
    if (listener.object().isNull()) {
        base::Log::write("Java listener ", names.listener, " not made: ", listener.error());
        return;
    }
    auto made = Object::create(names.javaClass, {services::java::currentActivity(), listener.object()});
    if (!made.ok())
        base::Log::write("Java advertisement ", names.javaClass, " not made: ", made.error);
    ad = made.value;
}

// A load or show the SDK never took is reported as its failure, so that no
// caller waits for a callback that cannot come.
template <class Interface>
void FullScreenClient<Interface>::LoadAd(const std::string& adUnitId)
{
    auto called = ad.call(names.loadMethod, {adUnitId, services::java::currentActivity()});
    if (!called.ok()) {
        base::Log::write(names.javaClass, ".", names.loadMethod, " failed: ", called.error);
        // Raised on the caller's thread before LoadAd returns, so a handler must be ready for
        // that.
        this->OnAdFailedToLoad.invoke(called.error);
    }
}

template <class Interface>
void FullScreenClient<Interface>::Show()
{
    auto called = ad.call("show");
    if (!called.ok()) {
        base::Log::write(names.javaClass, ".show failed: ", called.error);
        this->OnAdShowFailed.invoke();
    }
}

template <class Interface>
void FullScreenClient<Interface>::Destroy()
{
    if (names.destroyLine != nullptr)
        base::Log::write(names.destroyLine);
    if (auto called = ad.call("destroy"); !called.ok())
        base::Log::write(names.javaClass, ".destroy failed: ", called.error);
}

template <class Interface>
void FullScreenClient<Interface>::callback(std::string_view method, const std::vector<Value>& args)
{
    if (method == "onAdLoaded") {
        base::Log::write(names.loadedLine);
        this->OnAdLoaded.invoke();
    } else if (method == "onAdFailedToLoad") {
        base::Log::write(names.failedToLoadLine);
        // Missing arguments, or a first one that is not a string, still raise the event, with an
        // empty text.
        const auto* error = args.empty() ? nullptr : std::get_if<std::string>(&args[0]);
        this->OnAdFailedToLoad.invoke(error ? *error : std::string());
    } else if (method == "onAdShowFailed") {
        base::Log::write(names.failedToShowLine);
        this->OnAdShowFailed.invoke();
    } else if (method == "onAdClosed") {
        this->OnAdClosed.invoke();
    } else if (method == "onAdOpened") {
        this->OnAdOpened.invoke();
    } else if constexpr (std::is_same_v<Interface, Common::IRewardClient>) {
        // The constexpr test drops this branch for the other two kinds, so their interfaces need
        // no OnReward.
        if (method == "onReward")
            this->OnReward.invoke();
    }
}

// The member bodies are visible only here, so a new interface needs its own line or its users fail
// to link.
template class FullScreenClient<Common::IAppOpenClient>;
template class FullScreenClient<Common::IInterstitialClient>;
template class FullScreenClient<Common::IRewardClient>;

} // namespace Orvexa::Android
