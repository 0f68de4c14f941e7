// The online flows' test bed: the headless engine on its fake clock, and a
// real callbreak-server (game server and backend, as the program runs them)
// on loopback ports, with guest accounts of that backend; the menu and the
// account the controllers talk to are recording stand-ins.
#pragma once

#include "CombinedServer.h"
#include "backend/BackendClient.h"
#include "backend/HttpTransport.h"
#include "engine/EngineFixture.h"
#include "online/ConnectionHolder.h"
#include "online/FriendsRoomView.h"
#include "online/LoginController.h"
#include "online/OnlineAccount.h"
#include "online/OnlineMenu.h"
#include "online/Settings.h"
#include "server/game/LoopbackServer.h"
#include "table/TableAccount.h"

#include <chrono>
#include <filesystem>
#include <thread>

namespace Callbreak::testing {

// Compared as a whole, so a test pins the title, the text and the close button in one check.
struct Alert {
    std::string title;
    std::string message;
    bool showClose;
    bool operator==(const Alert&) const = default;
};

// Keeps what the controllers asked of the menu and shows nothing. The counters only grow, so a
// test that wants them from zero assigns a new object.
class RecordingMenu final : public OnlineMenu {
public:
    std::vector<Alert> alerts;
    bool alertOpen = false;
    int clicks = 0;
    int interstitials = 0;
    int soloBanners = 0;
    int createTabs = 0;

    void ShowAlert(const std::string& title, const std::string& message, bool showClose) override
    {
        alerts.push_back({title, message, showClose});
        alertOpen = true;
    }
    // Closing changes the flag alone. The alert stays in the list, so a test can still check what
    // was shown.
    void CloseAlert() override { alertOpen = false; }
    void OpenCreateRoomPanel() override { ++createTabs; }
    void PlayClick() override { ++clicks; }
    void ShowInterstitial() override { ++interstitials; }
    void RequestSoloBanner() override { ++soloBanners; }
    // Null while there has been no alert. The pointer leads into the list and does not survive the
    // next alert or a reset of the object.
    const Alert* last() const { return alerts.empty() ? nullptr : &alerts.back(); }
};

// The table reads it too (TableAccount is the online flows' account with
// the internet check).
class RecordingAccount final : public TableAccount {
public:
    // Handed out by reference, so a fee taken by the controllers shows here at once, even before
    // it is saved.
    User profile;
    std::string token;
    int saves = 0;
    // Chips at each save.
    std::vector<int> savedChips;
    std::vector<std::pair<std::string, nlohmann::json>> events;

    User& user() override { return profile; }
    std::string sessionToken() const override { return token; }
    void SaveData() override
    {
        ++saves;
        // Notes the chips at the moment of the save. A fee paid once from 300 chips gives the list
        // {50}, while a second save would add an entry even with the chips unchanged.
        savedChips.push_back(profile.chips);
    }
    void LogEvent(const std::string& name, const nlohmann::json& parameters) override
    {
        events.emplace_back(name, parameters);
    }
    void CheckIntenet() override {}
    int count(const std::string& name) const
    {
        return static_cast<int>(std::count_if(events.begin(), events.end(), [&](const auto& e) { return e.first == name; }));
    }
};

// Both fields are empty when the sign-in failed.
struct Guest {
    std::string uid;
    std::string token;
};

// A test calls startServer, then signInPlayer or otherPlayer, then loadMenu. The server's ports
// pass through the static Settings, while guests are signed in directly with the server object.
class OnlineFixture : public engine::testing::EngineFixture {
protected:
    // The process id and the test's name keep runs side by side out of each other's data. Test
    // info is available here because the fixture is built while its test is current.
    std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) /
                                   ("online-" + std::to_string(::getpid()) + "-" +
                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::unique_ptr<serverapp::CombinedServer> server;
    RecordingMenu menu;
    RecordingAccount account;

    // A callbreak-server on free loopback ports; `Settings` points at it.
    void startServer(gameserver::GameServiceOptions game = {}, const std::string& certificate = {},
                     const std::string& key = {}, callbreakroom::CallbreakSettings rooms = {})
    {
        // Each server starts with an empty database. A server still using the folder has to be
        // stopped before this call.
        std::filesystem::remove_all(folder);
        backendserver::ServerOptions backend;
        backend.dataDir = folder.string();
        backend.database = "sqlite:" + (folder / "backend.db").string();
        backend.idpKeyFile = (folder / "idp.key").string();
        // Port 0 lets the system choose, so tests do not collide on fixed ports. The numbers exist
        // only after the start, which is why they are read at the end.
        backend.httpPort = 0;
        backend.httpThreads = 8;
        game.config.port = 0;
        game.config.bindAddress = "127.0.0.1";
        game.config.connectionThreads = 1;
        game.config.tlsCertificateFile = certificate;
        game.config.tlsKeyFile = key;
        // With a certificate the HTTP port speaks HTTPS, which the guests'
        // sign-in here does not; such a server lets any login in instead.
        anyLogin = !certificate.empty();
        // A test that asked for any login keeps it. The certificate can only add the permission,
        // never take it away.
        game.acceptAnyLogin = game.acceptAnyLogin || anyLogin;
        server = std::make_unique<serverapp::CombinedServer>(backend, game, rooms);
        std::string error;
        // A fatal failure leaves this function but not the test that called it, and Settings keeps
        // its former values.
        ASSERT_TRUE(server->start(error)) << error;
        Settings::ipAddress = "127.0.0.1";
        Settings::port = server->gamePort();
        Settings::httpPort = server->httpPort();
    }

    // How "GamePlay" is built; empty unless a test says otherwise.
    engine::SceneSetup tableSetup = [](engine::Node&) {};

    // The menu scene "Login" with the online controller and the waiting
    // room, wired to the recording menu and account, and "GamePlay"; the
    // menu is loaded.
    void loadMenu(bool useEncryption = false, std::string trustedCertificate = {})
    {
        // Kept in members because the menu is built when its scene loads, and again when the
        // controller reloads it after a failed connection.
        menuEncryption = useEncryption;
        menuCertificate = std::move(trustedCertificate);
        // The scenes are registered once per fixture. Their builders look up the current members
        // at each load, so a tableSetup assigned after this call still counts.
        if (!scenesRegistered) {
            engine.registerScene(LoginController::menuScene, [this](engine::Node& root) { buildMenu(root); });
            engine.registerScene(LoginController::tableScene, [this](engine::Node& root) { tableSetup(root); });
            scenesRegistered = true;
        }
        engine.loadScene(LoginController::menuScene);
    }
    // The instance is null without a loaded menu, for example once the table has taken over. A
    // reload makes a new controller, so the reference should not be kept across scenes.
    LoginController& login() { return *LoginController::instance; }
    FriendsRoomView& room() { return *engine.findObject("Controller")->getController<FriendsRoomView>(); }
    engine::Node& widget(std::string_view name) { return *engine.findObject(name); }
    std::string textOf(std::string_view name) { return widget(name).text->text; }
    engine::Node& seat(int index) { return widget("Seats").child(static_cast<std::size_t>(index)); }
    // The indexes follow the order in which buildMenu adds the children: 2 is NameHolder, whose
    // first child holds the text, and 3 is ReadyMark.
    std::string seatName(int index) { return seat(index).child(2).child(0).text->text; }
    bool readyMarkShown(int index) { return seat(index).child(3).activeSelf(); }
    bool inTable() { return engine.activeSceneName() == LoginController::tableScene; }

    void TearDown() override
    {
        // The connection goes before the server it leads to, and the folder last, when the server
        // no longer has its database open.
        ConnectionHolder::SetConnection(engine, nullptr);
        server.reset();
        std::filesystem::remove_all(folder);
        // These values are static and would carry over into the next test of the same process.
        Settings::roomType = 0;
        Settings::isPrivateRoom = false;
        Settings::isSinglePlayer = false;
    }

    // A guest account of the server's backend, signed in.
    Guest guest()
    {
        // The counter gives each guest a name of its own, guest1, guest2 and so on, so that two
        // players never log in as the same user.
        if (anyLogin)
            return {"guest" + std::to_string(++guests), "any"};
        backend::BackendClient client(std::make_unique<backend::HttpTransport>(
            "http://127.0.0.1:" + std::to_string(server->httpPort())));
        std::optional<backend::Outcome<backend::CurrentUser>> outcome;
        // The answer is stored by the callback, which runs from processCompletions. Without the
        // loop below it would not arrive.
        client.signInAnonymously([&](const auto& result) { outcome = result; });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!outcome && std::chrono::steady_clock::now() < deadline) {
            client.processCompletions();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Records the failure, a time-out included. The empty guest then lets the caller return in
        // the normal way.
        EXPECT_TRUE(outcome && outcome->ok());
        if (!outcome || !outcome->ok())
            return {};
        return {outcome->value.uid, client.sessionToken()};
    }

    // The player's account: a guest of the backend with this profile.
    void signInPlayer(int chips, const std::string& displayName = "Player One")
    {
        // Each call creates another guest, so a second sign-in is a new user and not the same one
        // with other chips. Recorded events and saves are left alone.
        Guest player = guest();
        account.token = player.token;
        account.profile.userId = player.uid;
        account.profile.name = displayName;
        account.profile.chips = chips;
        account.profile.avatarId = 3;
        account.profile.avatarUrl = "https://photos.example/p.png";
    }

    // Another player, logged in to the game server.
    std::unique_ptr<gameserver::testing::TestClient> otherPlayer()
    {
        auto other = std::make_unique<gameserver::testing::TestClient>();
        Guest who = guest();
        // A refused login is recorded, and the client is returned all the same.
        EXPECT_TRUE(other->logIn(server->gamePort(), who.uid, who.token));
        return other;
    }

    // Runs frames without moving the clock (network answers arrive in real
    // time) until `done`; false after a generous bound.
    bool pumpUntil(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The condition is tested before the first frame and once per round, so one that already
        // holds costs nothing, and it may do work of its own.
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            // The clock is not ticked, so timers such as the keep-alive do not advance however
            // long the wait takes.
            engine.step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // Runs frames of fake time, giving the network real time between them.
    void runWithNetwork(double seconds)
    {
        // Adding 0.5 rounds to the nearest whole frame, where plain truncation could lose one.
        // With a step of 0.02 s, 13 seconds make 650 frames.
        const int count = static_cast<int>(seconds / clock.stepSeconds() + 0.5);
        for (int i = 0; i < count; ++i) {
            // Ticked before the step, so that the frame already sees the new time.
            clock.tick();
            engine.step();
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    }


private:
    // Set by startServer from the certificate and read by guest(), which then makes up a login
    // where it would otherwise ask the backend.
    bool anyLogin = false;
    int guests = 0;
    bool scenesRegistered = false;
    bool menuEncryption = false;
    std::string menuCertificate;

    void buildMenu(engine::Node& root)
    {
        engine::Node& loginButton = root.addChild("LoginButton");
        loginButton.button = std::make_unique<engine::Button>();
        engine::Node& errorText = root.addChild("ErrorText");
        errorText.text = std::make_unique<engine::Text>();
        engine::Node& popup = root.addChild("CoinPopUp");
        // Starts closed, so a test that finds it open knows that the fee gate opened it.
        popup.setActive(false);

        engine::Node& panel = root.addChild("FriendsRoomPanel");
        panel.setActive(false);
        engine::Node& seats = panel.addChild("Seats");
        // Four seats, matching the four players of a room. The order of the children matters,
        // because seatName and readyMarkShown find them by index.
        for (int i = 0; i < 4; ++i) {
            engine::Node& one = seats.addChild("Seat" + std::to_string(i));
            one.addChild("Frame");
            one.addChild("Picture").image = std::make_unique<engine::Image>();
            one.addChild("NameHolder").addChild("Name").text = std::make_unique<engine::Text>();
            one.addChild("ReadyMark").setActive(false);
            one.setActive(false);
        }
        panel.addChild("JoinedLog").text = std::make_unique<engine::Text>();
        panel.addChild("RoomCode").text = std::make_unique<engine::Text>();
        panel.addChild("ReadyButton").button = std::make_unique<engine::Button>();
        panel.addChild("StartButton").setActive(false);
        // Placed under the root and not in the panel, which is hidden until a room is entered,
        // while the code is typed before that.
        engine::Node& code = root.addChild("JoinCode");
        code.inputField = std::make_unique<engine::InputField>();

        engine::Node& holder = root.addChild("Controller");
        // Added ahead of the login controller, which is given a pointer to it. Both sit on the
        // node named Controller, where room() looks for the view.
        auto& view = holder.addController<FriendsRoomView>();
        view.FriendsRoomPanel = panel;
        view.playWithFriendsAvatars = seats;
        view.playerJoindText = *panel.find("JoinedLog");
        view.roomCodeShareText = *panel.find("RoomCode");
        view.joinRoomCodeText = code;
        view.privateGameReadyButton = *panel.find("ReadyButton");
        view.privateGameStartButton = *panel.find("StartButton");
        // Both controllers get the same account and menu, so a count of clicks, alerts or saves
        // covers what the two of them did.
        view.account = &account;
        view.menu = &menu;
        auto& controller = holder.addController<LoginController>();
        controller.loginButton = loginButton;
        controller.errorText = errorText;
        controller.coinPopUp = popup;
        controller.menuController = &menu;
        controller.account = &account;
        controller.friendsRoom = &view;
        controller.useEncryption = menuEncryption;
        controller.trustedCertificate = menuCertificate;
    }
};

} // namespace Callbreak::testing
