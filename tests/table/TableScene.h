// The table scene "GamePlay" on the headless engine and its fake clock, for
// tests that drive it as the match would: solo, with the local host playing
// the three computer players, or online, where the test stands for the game
// server and hands the table its match messages.
#pragma once

#include "engine/headless/HeadlessBackend.h"
#include "net/Client.h"
#include "rules/MatchAds.h"
#include "online/Settings.h"
#include "scenes/Scenes.h"
#include "table/CallbreakController.h"
#include "table/TableAccount.h"
#include "RecordingMixer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace Callbreak::testing {

// A signed-in player's account that notes saves and analytics events.
class RecordingAccount final : public TableAccount {
public:
    User profile;
    int saves = 0;
    std::vector<std::string> events;

    User& user() override { return profile; }
    std::string sessionToken() const override { return "token"; }
    void SaveData() override { ++saves; }
    void LogEvent(const std::string& name, const nlohmann::json&) override { events.emplace_back(name); }
    void CheckIntenet() override {}
};

// An interstitial that is always loaded; it closes when the test says.
class HeldAds final : public MatchAds {
public:
    int requests = 0;
    int shown = 0;
    std::function<void()> close;

    void RequestInterstitial() override { ++requests; }
    bool IsInterstitialLoaded() const override { return true; }
    void ShowInterstitial(std::function<void()> onClosed) override
    {
        ++shown;
        close = std::move(onClosed);
    }
};

class TableScene : public ::testing::Test {
protected:
    RecordingMixer mixer;
    RecordingAccount account;
    // The scene's advertisements when set before the first load; none
    // otherwise.
    MatchAds* ads = nullptr;
    engine::headless::HeadlessBackend backend{engine::headless::HeadlessBackend::Options{.mixer = &mixer}};
    scenes::SceneAssets assets = scenes::makeAssets(backend.fonts());
    CallbreakController* table = nullptr;

    TableScene() { account.profile.name = "Asha"; }
    ~TableScene() override
    {
        Settings::isSinglePlayer = false;
        Settings::roomType = 0;
        Settings::isPrivateRoom = false;
    }

    engine::Engine& engine() { return backend.engine(); }

    // A solo match: the host deals once the scene has started.
    void loadSolo(std::uint64_t seed = 3)
    {
        Settings::isSinglePlayer = true;
        load(seed);
    }
    // An online table whose game room is there: it takes the messages
    // `receive` hands it. (No connection is made: nothing it sends leaves.)
    void loadOnline()
    {
        Settings::isSinglePlayer = false;
        load(std::nullopt);
        table->connectionLostPanel->setActive(false);
        table->isConnected = true;
    }

    // The table receives a match message from the room extension.
    void receive(const std::string& command, net::ParamObject params = {})
    {
        net::Event event{net::EventKind::ExtensionResponse, {}, {}, {}, {}, {}};
        event.params.PutUtfString("cmd", command);
        event.params.PutParamObject("params", std::move(params));
        table->OnExtensionResponse(event);
    }
    // "matchready" seating players 1 to 4 (named after `names`), local
    // player first in turn unless `turnId` says otherwise.
    void seatOnline(int localId, int turnId = 0)
    {
        table->pIndex = localId;
        net::ParamObject ready;
        for (int i = 0; i < 4; ++i) {
            net::ParamObject player;
            player.PutInt("id", i + 1);
            player.PutUtfString("name", names[static_cast<std::size_t>(i)]);
            player.PutInt("avatarID", i);
            ready.PutParamObject("p" + std::to_string(i), player);
        }
        ready.PutInt("turnId", turnId);
        receive("matchready", ready);
        receive("start");
    }
    void deal(const std::vector<int>& cards)
    {
        net::ParamObject obj;
        obj.PutIntArray("cards", cards);
        receive("mycards", obj);
    }
    void move(const std::string& command, int card, int playerId)
    {
        net::ParamObject obj;
        obj.PutInt("card", card);
        obj.PutInt("t", playerId);
        receive(command, obj);
    }
    void setTurn(int playerId)
    {
        net::ParamObject obj;
        obj.PutInt("turnId", playerId);
        receive("setTurn", obj);
    }

    void frames(int count) { backend.runFrames(count); }
    void seconds(double span) { frames(static_cast<int>(span * 60 + 0.5)); }
    // Runs frames until `done` holds; false when it has not after `limit`.
    bool runUntil(const std::function<bool()>& done, int limit = 60 * 60)
    {
        for (int i = 0; i < limit; ++i) {
            if (done())
                return true;
            frames(1);
        }
        return done();
    }

    // The clip name of sound effect `i` of the audio controller.
    std::string effect(int i) const { return assets.sounds.audioClips[static_cast<std::size_t>(i)]->name; }
    // Hand widgets whose button takes a press, by widget number.
    std::vector<int> enabledWidgets() const
    {
        std::vector<int> enabled;
        for (std::size_t i = 0; i < table->handWidgets.size(); ++i)
            if (table->handWidgets[i]->activeSelf() && table->handWidgets[i]->button->interactable)
                enabled.push_back(static_cast<int>(i));
        return enabled;
    }

    const std::vector<std::string> names{"Asha", "Maya", "Arjun", "Priya"};

private:
    bool registered = false;
    // A first load registers the scenes; a later one plays the table again.
    void load(std::optional<std::uint64_t> seed)
    {
        if (!registered) {
            scenes::Services services;
            services.account = &account;
            services.ads = ads;
            services.shuffleSeed = seed;
            scenes::registerScenes(engine(), assets, services);
            registered = true;
        }
        ASSERT_TRUE(engine().loadScene(scenes::tableScene));
        frames(1);
        table = CallbreakController::instance;
        ASSERT_NE(table, nullptr);
    }
};

} // namespace Callbreak::testing
