// A start screen with the sign-in controller on the headless engine, over a
// loopback backend, with the device services under the test's control.
#pragma once

#include "EngineFixture.h"
#include "FakeServices.h"
#include "TestBackend.h"
#include "account/AuthController.h"
#include "base/Log.h"
#include "engine/Preferences.h"

#include <gtest/gtest.h>

namespace Callbreak::testing {

class AuthFixture : public engine::testing::EngineFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(backend.ok()) << backend.error();
        engine.addFrameService("backend", [this] { backend.client().processCompletions(); });
        engine.registerScene("Start", [this](engine::Node& root) { buildStartScreen(root); });
        engine.registerScene(AuthController::menuScene, [this](engine::Node& root) {
            engine::Node& menu = root.addChild("Menu");
            if (menuSetup)
                menuSetup(menu);
        });
    }

    void buildStartScreen(engine::Node& root)
    {
        using engine::Node;
        Node& object = root.addChild("Auth");
        Node& popUp = object.addChild("InternetPopUp");
        popUp.setActive(false);
        Node& guest = root.addChild("Guest");
        guest.size = {300, 90};
        guest.localPosition = {-200, 0, 0};
        Node& google = root.addChild("Google");
        google.size = {300, 90};
        google.localPosition = {200, 0, 0};
        Node& loading = root.addChild("Loading");
        Node& error = root.addChild("Error");
        error.addText();
        auto& auth = object.addController<AuthController>();
        auth.platform = {&backend.client(), &accountSignIn,
                         [this](const std::string& url, std::chrono::milliseconds timeout) { return web.get(url, timeout); },
                         reachability.query()};
        auth.webClientId = "test-client";
        auth.internetCheckAddress = backend.address() + "/";
        auth.guestGo = guest;
        auth.googleGo = google;
        auth.loadingGo = loading;
        auth.errorTxt = error;
        auth.internetPopUp = popUp;
        guest.addButton().onClick.addListener([&auth] { auth.Signin(); });
        google.addButton().onClick.addListener([&auth] { auth.SignInGoogle(); });
    }

    // Starts the game at the start screen and waits for the backend check.
    void start()
    {
        engine.loadScene("Start");
        ASSERT_TRUE(gametest::pumpUntil(engine, [this] { return auth().auth != nullptr; }));
    }
    // Starts as a returning player of this kind.
    void startWithLoginType(int kind)
    {
        engine.preferences().setInt(LoginTypeKey, kind);
        start();
    }
    void press(const std::string& name)
    {
        ASSERT_TRUE(engine.clickObject(name)) << name;
        frames(1);
    }
    bool waitFor(const std::function<bool()>& done) { return gametest::pumpUntil(engine, done); }
    // Signs in as a guest from the buttons and waits for the profile.
    void signInAsGuest()
    {
        press("Guest");
        ASSERT_TRUE(waitFor([this] { return auth().dataLoaded; }));
    }
    // Lets the hand-over to the menu happen and runs it.
    void handOver()
    {
        auth().canLoad = true;
        frames(2);
        ASSERT_EQ(engine.activeSceneName(), AuthController::menuScene);
    }

    AuthController& auth() { return *AuthController::instance; }
    bool buttonsShown() { return node("Guest").activeSelf() && node("Google").activeSelf() && !node("Loading").activeSelf(); }
    bool loadingShown() { return !node("Guest").activeSelf() && !node("Google").activeSelf() && node("Loading").activeSelf(); }
    std::string errorLine() { return node("Error").text->text; }
    engine::Node& node(const std::string& name)
    {
        engine::Node* found = engine.findObject(name);
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }

    // Builds the test's part of the menu scene under its "Menu" object.
    std::function<void(engine::Node&)> menuSetup;
    base::LogCapture log;
    gametest::TestBackend backend;
    gametest::FakeAccountSignIn accountSignIn;
    gametest::FakeWeb web;
    gametest::FakeReachability reachability;
};

} // namespace Callbreak::testing
