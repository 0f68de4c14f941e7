// An advertising SDK the test drives by hand: it answers nothing by itself;
// the test makes each client report (on whichever thread it calls from)
// and reads the journal of what the bridge asked.
#pragma once

#include "ads/AdClients.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Orvexa::testing {

// Writes each call made on the SDK or its clients into one shared journal as a line of text, and
// reports nothing back. ManualSdk makes the clients, and leaves in ManualSdkState the two start
// callbacks and a plain pointer to the newest client of each kind. A test therefore has the bridge
// start or load first, and then answers through those callbacks and pointers.
struct SdkJournal {
    std::vector<std::string> calls;
};

// One template serves three interfaces because all take the same three calls; the kind text alone
// tells their lines apart.
template <class Interface>
class ManualFullScreenClient final : public Interface {
public:
    ManualFullScreenClient(std::shared_ptr<SdkJournal> calls, std::string name)
        : journal(std::move(calls)), kind(std::move(name))
    {
    }
    void LoadAd(const std::string& adUnitId) override { note("load " + adUnitId); }
    void Show() override { note("show"); }
    void Destroy() override { note("destroy"); }

private:
    // With kind "interstitial", loading "inter" is written as "interstitial load inter".
    void note(const std::string& call) { journal->calls.push_back(kind + " " + call); }
    std::shared_ptr<SdkJournal> journal;
    std::string kind;
};

class ManualBannerClient final : public Common::IBannerClient {
public:
    explicit ManualBannerClient(std::shared_ptr<SdkJournal> calls) : journal(std::move(calls)) {}
    void CreateBanner(const std::string& adUnitId, BannerSize size, std::optional<BannerPosition> position) override
    {
        // Size and position are written as their enum numbers. An absent position becomes
        // "default", so it can't be mistaken for one that was passed.
        journal->calls.push_back("banner create " + adUnitId + " " + std::to_string(static_cast<int>(size)) + " "
                                 + (position ? std::to_string(static_cast<int>(*position)) : "default"));
    }
    void LoadAd() override { journal->calls.push_back("banner load"); }
    void Show() override { journal->calls.push_back("banner show"); }
    void Hide() override { journal->calls.push_back("banner hide"); }
    void Destroy() override { journal->calls.push_back("banner destroy"); }

private:
    std::shared_ptr<SdkJournal> journal;
};

// The clients the bridge made, newest last; they live as long as their
// views. `journal` is shared with them.
struct ManualSdkState {
    std::shared_ptr<SdkJournal> journal = std::make_shared<SdkJournal>();
    // Both are empty until InitWith has run, and calling an empty std::function throws.
    std::function<void()> succeed;
    std::function<void(std::string)> fail;
    // These pointers own nothing and are not cleared when a client goes, so use one only while its
    // view lives.
    Common::IAppOpenClient* appOpen = nullptr;
    Common::IInterstitialClient* interstitial = nullptr;
    Common::IRewardClient* reward = nullptr;
    Common::IBannerClient* banner = nullptr;
};

class ManualSdk final : public Common::IAdsSdk {
public:
    explicit ManualSdk(ManualSdkState& shared) : state(shared) {}

    void InitWith(const AppConfig& config, std::function<void()> onInitSuccess,
                  std::function<void(std::string)> onInitFailed) override
    {
        state.journal->calls.push_back("init " + config.appId);
        // Storing the callbacks without calling them keeps the start pending until the test
        // decides its outcome.
        state.succeed = std::move(onInitSuccess);
        state.fail = std::move(onInitFailed);
    }
    std::unique_ptr<Common::IAppOpenClient> CreateAppOpenClient() override
    {
        return made(state.appOpen, std::make_unique<ManualFullScreenClient<Common::IAppOpenClient>>(state.journal, "appOpen"));
    }
    std::unique_ptr<Common::IBannerClient> CreateBannerClient() override
    {
        return made(state.banner, std::make_unique<ManualBannerClient>(state.journal));
    }
    std::unique_ptr<Common::IInterstitialClient> CreateInterstitialClient() override
    {
        return made(state.interstitial,
                    std::make_unique<ManualFullScreenClient<Common::IInterstitialClient>>(state.journal, "interstitial"));
    }
    std::unique_ptr<Common::IRewardClient> CreateRewardClient() override
    {
        return made(state.reward, std::make_unique<ManualFullScreenClient<Common::IRewardClient>>(state.journal, "reward"));
    }

private:
    template <class Interface, class Client>
    static std::unique_ptr<Interface> made(Interface*& slot, std::unique_ptr<Client> client)
    {
        // The pointer must be taken before the return, which moves ownership out of `client`.
        slot = client.get();
        return client;
    }
    // Held by reference, so the state must outlive the SDK.
    ManualSdkState& state;
};

} // namespace Orvexa::testing
