// The game's real scenes on the headless engine over a loopback backend,
// with the device services and the advertisements under the test's
// control: a player signs in as a guest on the start screen and reaches
// the menu.
#pragma once

#include "FakeServices.h"
#include "TestBackend.h"
#include "account/AuthController.h"
#include "base/Log.h"
#include "engine/Preferences.h"
#include "engine/headless/HeadlessBackend.h"
#include "menu/AudioController.h"
#include "menu/MenuAds.h"
#include "menu/MenuController.h"
#include "scenes/Scenes.h"
#include "scenes/Shared.h"
#include "services/StandInSocialSdk.h"
#include "services/StandInStore.h"

#include <gtest/gtest.h>

namespace Callbreak::testing {

// Advertisements the test loads and plays.
class FakeMenuAds final : public MenuAds {
public:
    void RequestInterstitial() override { ++interstitialRequests; }
    bool IsInterstitialLoaded() const override { return interstitialLoaded; }
    void ShowInterstitial(std::function<void()> onClosed) override
    {
        ++interstitialsShown;
        interstitialLoaded = false;
        interstitialDone = std::move(onClosed);
    }
    // The shown interstitial closed.
    void interstitialClosed() { std::exchange(interstitialDone, nullptr)(); }
    void RequestMenuBanner() override { banner = "menu"; }
    void RequestSoloBanner() override { banner = "solo"; }
    void DestroyBanner() override { banner = ""; }
    void LoadRewardAd() override
    {
        ++rewardLoads;
        if (!rewardLoaded)
            rewardLoading = true;
    }
    bool isLoading() const override { return rewardLoading; }
    bool isRewardLoaded() const override { return rewardLoaded; }
    void ShowReward(std::function<void(bool)> Fun) override
    {
        rewardLoaded = false;
        rewardDone = std::move(Fun);
    }
    // The rewarded advertisement under way finished loading, or failed to.
    void rewardLoadEnded(bool loaded)
    {
        rewardLoading = false;
        rewardLoaded = loaded;
    }
    // The shown rewarded advertisement closed.
    void rewardClosed(bool earned) { std::exchange(rewardDone, nullptr)(earned); }

    bool interstitialLoaded = false;
    int interstitialRequests = 0;
    int interstitialsShown = 0;
    std::function<void()> interstitialDone;
    std::string banner;
    int rewardLoads = 0;
    bool rewardLoading = false;
    bool rewardLoaded = false;
    std::function<void(bool)> rewardDone;
};

class MenuFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(headless.ok()) << headless.error();
        ASSERT_TRUE(backend.ok()) << backend.error();
        assets = scenes::makeAssets(headless.fonts());
        store = std::make_unique<services::StandInStore>(
            engine(), std::vector<services::Product>{{"com.callbreak.pack1", "Handful", "$0.99", 5000}},
            scenes::dialogStyle(assets));
        scenes::Services services;
        services.backend = &backend.client();
        services.accountSignIn = &accountSignIn;
        services.store = store.get();
        services.webGet = [this](const std::string& url, std::chrono::milliseconds timeout) { return web.get(url, timeout); };
        services.reachability = reachability.query();
        services.internetCheckAddress = backend.address() + "/";
        services.webClientId = "test-client";
        services.menuAds = menuAds;
        social = std::make_unique<services::StandInSocialSdk>(engine());
        services.socialSdk = social.get();
        scenes::registerScenes(engine(), assets, services);
        engine().addFrameService("backend", [this] { backend.client().processCompletions(); });
    }
    engine::Engine& engine() { return headless.engine(); }
    void frames(int count) { headless.runFrames(count); }
    bool waitFor(const std::function<bool()>& done) { return gametest::pumpUntil(engine(), done); }
    void press(const std::string& name)
    {
        ASSERT_TRUE(engine().clickObject(name)) << name;
        frames(1);
    }
    engine::Node& node(const std::string& name)
    {
        engine::Node* found = engine().findObject(name);
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }
    bool shown(const std::string& name)
    {
        engine::Node* found = engine().findObject(name);
        return found != nullptr && found->activeInHierarchy();
    }
    std::string text(const std::string& name) { return node(name).text->text; }

    // From the start screen as a guest into the menu.
    void enterMenu()
    {
        ASSERT_TRUE(engine().loadScene(scenes::startScene));
        ASSERT_TRUE(waitFor([this] { return shown("Guest"); }));
        press("Guest");
        ASSERT_TRUE(waitFor([this] { return engine().activeSceneName() == scenes::menuScene; }));
        frames(2);
    }
    // Closes the daily reward window a new player finds open.
    void closeDailyReward() { node("DailyRewardPanel").setActive(false); }
    MenuController& menu() { return *node("MenuController").getController<MenuController>(); }
    AuthController& auth() { return *AuthController::instance; }
    User& user() { return auth().user; }

    // In this order so that the engine, with the scenes and the whole-run
    // objects, goes before the services they use.
    base::LogCapture log;
    gametest::TestBackend backend;
    gametest::FakeAccountSignIn accountSignIn;
    gametest::FakeWeb web;
    gametest::FakeReachability reachability;
    FakeMenuAds ads;
    // The menu's advertisements; none: the ad placements of the run.
    MenuAds* menuAds = &ads;
    scenes::SceneAssets assets;
    engine::headless::HeadlessBackend headless;
    std::unique_ptr<services::StandInStore> store;
    std::unique_ptr<services::StandInSocialSdk> social;
};

} // namespace Callbreak::testing
