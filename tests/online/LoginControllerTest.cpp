// The menu's online controller against a real callbreak-server on loopback:
// the entry-fee gate, connecting with and without encryption, the login,
// the quick seat and the hand-over to the table, the ways a connection ends,
// and the keep-alive.
#include "OnlineFixture.h"

#include <asio.hpp>

#include "base/Log.h"
#include "online/GameRooms.h"

namespace Callbreak::testing {
namespace {

using net::EventKind;

// The cases drive the menu's controller as button presses would, then pump frames until the
// server's answer shows in a widget, a recorded call or the client. The server comes first,
// because signing a guest in needs its ports, then the player, then the menu. login() and room()
// reach into the loaded menu scene, so they are of use only while that scene is up.
class LoginControllerTest : public OnlineFixture {
protected:
    // Another player's room, created and joined; its id.
    std::int32_t roomOf(gameserver::testing::TestClient& owner, const std::string& name)
    {
        // The call only sends a request. The room's id is known once the RoomJoin event comes
        // back, so the helper waits for it.
        owner.client.CreateRoom(gameserver::testing::roomSettings(name, 4, ""));
        auto joined = owner.waitFor(EventKind::RoomJoin);
        EXPECT_TRUE(joined && joined->room);
        // A missing join has already been recorded as a failure above. The -1 lets the caller run
        // on without reading an absent room.
        return joined && joined->room ? joined->room->id : -1;
    }
    // The menu's player has joined another player's private room and sits
    // in its waiting room; the owner is returned.
    std::unique_ptr<gameserver::testing::TestClient> inOthersPrivateRoom()
    {
        // Starts the server itself, so a test using this helper does not call startServer first.
        // The returned owner must be kept, since it is the witness in the room that sees what the
        // menu's player sends.
        startServer();
        auto owner = otherPlayer();
        const auto code = roomOf(*owner, "12ow_100");
        signInPlayer(0);
        loadMenu();
        frames(1);
        // The code a player types is the room's id in decimal.
        room().joinRoomCodeText->inputField->setText(std::to_string(code));
        login().OnRoomJoinClick();
        // The flag is false at the start of a test, so its turning true marks the finished join. A
        // time-out is recorded here but does not stop the caller, which therefore asserts the flag
        // again.
        EXPECT_TRUE(pumpUntil([&] { return Settings::isPrivateRoom; }));
        return owner;
    }
    // The menu afresh for the next case: new recording stand-ins, the
    // player signed in with `chips`.
    void freshMenu(int chips)
    {
        account = RecordingAccount{};
        menu = RecordingMenu{};
        signInPlayer(chips);
        loadMenu();
        frames(1);
    }
    // Waits until the menu's own client is logged in.
    bool loggedIn()
    {
        // The client is null until a press creates one, so it is tested before MySelf, which has a
        // value once the login is through.
        return pumpUntil([&] { return login().client && login().client->MySelf().has_value(); });
    }
};

// Checks both sides of each fee: tables 0 to 3 cost 250, 500, 1000 and 3000 chips. With 249 chips
// table 0 opens the popup and makes no client, with 250 it connects. Table 100 is the private one
// and lets in a player with no chips.
TEST_F(LoginControllerTest, TheEntryFeeGateLetsInExactlyTheFeeAndPrivateRoomsAlways)
{
    struct Case {
        int chips;
        int table;
        bool connects;
    };
    const Case cases[] = {
        {250, 0, true}, {249, 0, false}, {500, 1, true}, {499, 1, false},
        {1000, 2, true}, {999, 2, false}, {3000, 3, true}, {2999, 3, false},
        {0, 100, true},
    };
    startServer();
    for (const Case& c : cases) {
        SCOPED_TRACE("chips " + std::to_string(c.chips) + " table " + std::to_string(c.table));
        freshMenu(c.chips);
        login().OnLoginButtonClick(c.table);
        // No frame runs between the press and these checks, so they see what the press itself did,
        // before any answer from the server.
        EXPECT_EQ(widget("CoinPopUp").activeSelf(), !c.connects);
        EXPECT_EQ(login().client != nullptr, c.connects);
        // The button is locked while an attempt is under way. A refused press starts none and
        // leaves it usable.
        EXPECT_EQ(widget("LoginButton").button->interactable, !c.connects);
        if (c.connects) {
            ASSERT_EQ(account.events.size(), 1u);
            EXPECT_EQ(account.events[0].first, "Room_Select");
            EXPECT_EQ(account.events[0].second, nlohmann::json({{"id", c.table}}));
            EXPECT_EQ(menu.clicks, 1);
            EXPECT_EQ(Settings::roomType, c.table);
            EXPECT_FALSE(Settings::isSinglePlayer);
        } else {
            EXPECT_TRUE(account.events.empty());
        }
        // Clears the connection held for the engine, so that no case starts with the one before
        // it.
        ConnectionHolder::SetConnection(engine, nullptr);
    }
}

// This press names no table, so the gate takes the fee from Settings::roomType. With 2999 chips
// and table 3 chosen it refuses, with 3000 it connects.
TEST_F(LoginControllerTest, BrowsingRoomsNeedsTheFeeOfTheTableLastChosen)
{
    struct Case {
        int chips;
        int table;
        bool connects;
    };
    const Case cases[] = {
        {250, 0, true}, {249, 0, false}, {2999, 3, false}, {3000, 3, true}, {0, 100, true},
    };
    startServer();
    for (const Case& c : cases) {
        SCOPED_TRACE("chips " + std::to_string(c.chips) + " table " + std::to_string(c.table));
        freshMenu(c.chips);
        Settings::roomType = c.table;
        login().OnBrowseRoomsClick();
        EXPECT_EQ(widget("CoinPopUp").activeSelf(), !c.connects);
        EXPECT_EQ(login().client != nullptr, c.connects);
        // Passing the gate only compares the chips with the fee. Nothing is paid at this point, so
        // 3000 chips stay 3000.
        EXPECT_EQ(account.user().chips, c.chips);
        ConnectionHolder::SetConnection(engine, nullptr);
    }
}

// The player has 3000 chips and a room code typed in, enough for each of the second presses by
// itself. What holds them back is therefore the attempt already running.
TEST_F(LoginControllerTest, AnOnlinePressWhileAnAttemptIsUnderWayDoesNothing)
{
    struct Case {
        const char* second;
        std::function<void(LoginController&)> press;
    };
    const Case cases[] = {
        {"the same table", [](LoginController& c) { c.OnLoginButtonClick(0); }},
        {"another table", [](LoginController& c) { c.OnLoginButtonClick(1); }},
        {"create a room", [](LoginController& c) { c.OnRoomCreateClick(); }},
        {"join a room", [](LoginController& c) { c.OnRoomJoinClick(); }},
        {"browse rooms", [](LoginController& c) { c.OnBrowseRoomsClick(); }},
    };
    startServer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second);
        freshMenu(3000);
        room().joinRoomCodeText->inputField->setText("77");
        login().OnLoginButtonClick(0);
        // A copy of the pointer keeps the first client alive, so the comparison after the second
        // press cannot be fooled by a new client at the same address.
        const auto first = login().client;
        ASSERT_NE(first, nullptr);
        c.press(login());
        EXPECT_EQ(login().client, first);
        // The second press is dropped before its click sound, its alert or its event, and the
        // table chosen stays 0 even when it named table 1.
        EXPECT_EQ(menu.clicks, 1);
        EXPECT_TRUE(menu.alerts.empty());
        EXPECT_EQ(account.count("Room_Select"), 1);
        EXPECT_EQ(Settings::roomType, 0);
        EXPECT_FALSE(login().browsingRooms);
        // The first attempt goes on to its table as if alone.
        ASSERT_TRUE(pumpUntil([&] { return inTable(); }));
        // One save with 3000 - 250 = 2750 chips shows that the fee was paid once, for the first
        // press.
        EXPECT_EQ(account.savedChips, std::vector<int>{2750});
        ConnectionHolder::SetConnection(engine, nullptr);
    }
}

// A failed attempt must unlock the menu again, whether it broke at the login or later at the join
// of a room. The case checks that a new attempt starts, not how that one ends.
TEST_F(LoginControllerTest, APressAfterAnAttemptFailedStartsANewOne)
{
    struct Case {
        const char* failure;
        const char* token; // the player's own session token when empty
        const char* joinCode; // joins this private room when set, else table 0
    };
    const Case cases[] = {
        {"login refused", "not the session", nullptr},
        {"room join refused", "", "987654"},
    };
    startServer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failure);
        freshMenu(300);
        // Set after freshMenu, which signs a guest in and would overwrite the token.
        if (*c.token != '\0')
            account.token = c.token;
        if (c.joinCode != nullptr) {
            room().joinRoomCodeText->inputField->setText(c.joinCode);
            login().OnRoomJoinClick();
        } else {
            login().OnLoginButtonClick(0);
        }
        const auto first = login().client;
        // The button becoming usable again is the sign that the failed attempt has been wound up.
        // A press before that would be ignored.
        ASSERT_TRUE(pumpUntil([&] { return widget("LoginButton").button->interactable; }));
        login().OnLoginButtonClick(0);
        EXPECT_NE(login().client, first);
        // One click for the failed press and one for the retry, which shows that the retry was
        // taken and not dropped.
        EXPECT_EQ(menu.clicks, 2);
        EXPECT_FALSE(widget("LoginButton").button->interactable);
        ConnectionHolder::SetConnection(engine, nullptr);
    }
}

TEST_F(LoginControllerTest, ThePopupClosesWithItsErrorLineClearedAndAnInterstitial)
{
    startServer();
    // With 10 chips the fee of 250 for table 0 is out of reach, so the press below opens the popup
    // that is then closed.
    signInPlayer(10);
    loadMenu();
    frames(1);
    widget("ErrorText").text->text = "old";
    login().OnLoginButtonClick(0);
    login().ClosePopUp();
    EXPECT_FALSE(widget("CoinPopUp").activeSelf());
    EXPECT_EQ(textOf("ErrorText"), "");
    EXPECT_EQ(menu.interstitials, 1);
    EXPECT_EQ(menu.clicks, 1);
}

// Three rooms are open, created in a fixed order. The first belongs to table 1 by the ending of
// its name and is passed over, the other two end in _0, and the earlier of them must be taken.
TEST_F(LoginControllerTest, AQuickMatchJoinsTheFirstOpenRoomOfItsTableThenPaysOnceAndHandsOver)
{
    startServer();
    auto first = otherPlayer();
    auto second = otherPlayer();
    auto third = otherPlayer();
    roomOf(*first, "5other_1");            // another table
    const auto wanted = roomOf(*second, "6second_0");
    roomOf(*third, "7third_0");            // qualifies too, but later in the list
    signInPlayer(300);
    loadMenu();
    frames(1);
    login().OnLoginButtonClick(0);
    ASSERT_TRUE(pumpUntil([&] { return inTable(); }));

    // The menu and its controller are gone once the table is loaded, so the client is reached
    // through the holder and no longer through login().
    auto held = ConnectionHolder::Connection(engine);
    ASSERT_NE(held, nullptr);
    ASSERT_TRUE(held->LastJoinedRoom());
    EXPECT_EQ(held->LastJoinedRoom()->id, wanted);
    EXPECT_TRUE(held->IsConnected());
    EXPECT_EQ(account.profile.chips, 50);
    // 300 chips less the fee of 250 leave 50, written in a single save.
    EXPECT_EQ(account.savedChips, std::vector<int>{50});
    EXPECT_EQ(LoginController::instance, nullptr);

    // No handler of the menu is left on the connection the table now owns:
    // its events reach nobody (a left one would run on a destroyed menu).
    second->client.SendObjectMessage(net::ParamObject{});
    held->KillConnection();
    // The table scene is empty here and handles no connection, so the condition itself processes
    // the events until the closing has come through. Each event delivered this way would run a
    // handler left behind.
    pumpUntil([&] {
        held->ProcessEvents();
        return !held->IsConnected();
    });
    // The list still has one entry, so the late events caused no second payment.
    EXPECT_EQ(account.savedChips, std::vector<int>{50});
}

// The only room on the server ends in _100, so the search for one of table 1 finds nothing and the
// controller must create its own.
TEST_F(LoginControllerTest, WithoutAnOpenRoomANewOneOfTheTableIsCreatedAndTaken)
{
    startServer();
    auto other = otherPlayer();
    roomOf(*other, "9full_100"); // a private room is never taken
    signInPlayer(600);
    loadMenu();
    frames(1);
    login().OnLoginButtonClick(1);
    ASSERT_TRUE(pumpUntil([&] { return inTable(); }));
    auto held = ConnectionHolder::Connection(engine);
    ASSERT_TRUE(held && held->LastJoinedRoom());
    const net::RoomInfo room = *held->LastJoinedRoom();
    // The name is a number, the first ten characters of the user id and the table. With number 42,
    // id abcdefghijkl and table 1 it would be 42abcdefghij_1.
    const std::string suffix = account.profile.userId.substr(0, 10) + "_1";
    // Guards the subtractions below, which are unsigned and would wrap round for a name shorter
    // than the suffix.
    ASSERT_GT(room.name.size(), suffix.size());
    EXPECT_EQ(room.name.substr(room.name.size() - suffix.size()), suffix);
    // The suffix is cut off before the number is read, as a user id starting with a digit would
    // otherwise be read as part of it.
    const int number = std::stoi(room.name.substr(0, room.name.size() - suffix.size()));
    EXPECT_GE(number, 1);
    EXPECT_LE(number, 999);
    EXPECT_EQ(room.group, "games");
    EXPECT_TRUE(room.isGame);
    EXPECT_EQ(room.maxUsers, 4);
    EXPECT_EQ(room.maxSpectators, 0);
    // 600 chips less the fee of 500 for table 1.
    EXPECT_EQ(account.savedChips, std::vector<int>{100});
}

TEST_F(LoginControllerTest, ARefusedRoomEndsTheAttemptAndSaysSo)
{
    base::CaptureLogSink log;
    base::ScopedLogSink scoped(&log);
    gameserver::GameServiceOptions options;
    // With no rooms allowed per user the server refuses the creation. No other room is open, so
    // the quick seat has nowhere left to go.
    options.config.maxRoomsPerUser = 0;
    startServer(options);
    signInPlayer(300);
    loadMenu();
    frames(1);
    login().OnLoginButtonClick(0);
    ASSERT_TRUE(pumpUntil([&] { return !menu.alerts.empty(); }));
    const auto lines = log.lines();
    // Only the start of the line is compared, since the rest is the reason given by the server.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.rfind("Room creation failed: ", 0) == 0; }));
    EXPECT_EQ(*menu.last(), (Alert{"ALERT!!", "Could not open the room. Try again.", true}));
    EXPECT_FALSE(inTable());
    // The fee is taken with the seat, not with the press, so an attempt that ends without a room
    // leaves the 300 chips alone and saves nothing.
    EXPECT_EQ(account.profile.chips, 300);
    EXPECT_EQ(account.saves, 0);
    // The disconnect frees the tables for another try.
    ASSERT_TRUE(pumpUntil([&] { return !login().client || !login().client->IsConnected(); }));
    frames(1);
    const auto* first = login().client.get();
    login().OnLoginButtonClick(0);
    EXPECT_NE(login().client.get(), first);
}

TEST_F(LoginControllerTest, EncryptionIsInitialisedWhenAskedAndTheLoginFollowsEitherWay)
{
    // Made once, ahead of the loop, so that the files outlast the servers and clients that read
    // them.
    gameserver::testing::TestCertificate certificate;
    struct Case {
        const char* name;
        bool useEncryption;
        bool serverHasCertificate;
        const char* logLine; // the encryption line, or none
    };
    // The third case asks for encryption from a server that has no certificate. The refusal is
    // logged, and the login still has to go through.
    const Case cases[] = {
        {"off", false, true, nullptr},
        {"on", true, true, "Encryption initialized successfully"},
        {"refused", true, false, "Encryption initialization failed: Encryption is not available on this server"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        base::CaptureLogSink log;
        base::ScopedLogSink scoped(&log);
        if (c.serverHasCertificate)
            startServer({}, certificate.certificateFile(), certificate.keyFile());
        else
            startServer();
        account = RecordingAccount{};
        signInPlayer(0);
        loadMenu(c.useEncryption, certificate.certificateFile());
        frames(1);
        login().creatingRoom = false;
        room().joinRoomCodeText->inputField->setText("123456");
        // The private type needs no chips, so a player with none gets past the gate. The case ends
        // at the login, and what becomes of code 123456 does not matter.
        login().OnLoginButtonClick(Settings::privateRoomType);
        ASSERT_TRUE(loggedIn());
        bool sawAny = false;
        // The prefix stops where the two messages part, so it matches both "initialized" and
        // "initialization". With encryption off neither may appear.
        for (const auto& line : log.lines())
            sawAny = sawAny || line.rfind("Encryption initiali", 0) == 0;
        if (c.logLine == nullptr)
            EXPECT_FALSE(sawAny);
        else
            EXPECT_TRUE(log.contains(c.logLine));
        ConnectionHolder::SetConnection(engine, nullptr);
        // The server must be stopped before the next case, because startServer deletes the data
        // folder before it builds a new one.
        server.reset();
    }
}

TEST_F(LoginControllerTest, AConnectionThatCannotOpenReloadsTheMenuWhichShowsTheError)
{
    startServer();
    signInPlayer(300);
    // Ports held bound but not listening: a connection to either is refused.
    asio::io_context io;
    // Binding to port 0 lets the system pick a free port. The returned socket has to stay open, as
    // closing it would give the port back for others to use.
    auto closedPort = [&io] {
        auto socket = std::make_unique<asio::ip::tcp::acceptor>(io);
        socket->open(asio::ip::tcp::v4());
        socket->bind({asio::ip::address_v4::loopback(), 0});
        return socket;
    };
    const auto game = closedPort();
    const auto http = closedPort();
    // Changed after startServer, which writes the real ports here. Signing in is not affected,
    // since it asks the server object for its port.
    Settings::port = game->local_endpoint().port();
    Settings::httpPort = http->local_endpoint().port();
    loadMenu();
    frames(1);
    // The reference turns false when its node is destroyed. That tells the reloaded menu from the
    // old one, which has a node of the same name.
    const engine::NodeRef before(widget("ErrorText"));
    login().OnLoginButtonClick(0);
    ASSERT_TRUE(pumpUntil([&] { return !before && LoginController::instance != nullptr; }));
    // The text has to outlive the scene in which the attempt failed, since it is shown by a menu
    // built afterwards.
    EXPECT_EQ(textOf("ErrorText"), "Connection failed !");
    EXPECT_TRUE(widget("LoginButton").button->interactable);
    // Only once: the scene after that starts clean.
    engine.loadScene(LoginController::menuScene);
    frames(1);
    EXPECT_EQ(textOf("ErrorText"), "");
}

TEST_F(LoginControllerTest, ARefusedLoginDisconnectsAndSaysWhy)
{
    startServer();
    signInPlayer(300);
    // Replaces the valid token from the sign-in, so the connection opens and the login is what
    // fails.
    account.token = "not the session";
    loadMenu();
    frames(1);
    login().OnLoginButtonClick(0);
    ASSERT_TRUE(pumpUntil([&] { return !textOf("ErrorText").empty(); }));
    EXPECT_EQ(textOf("ErrorText"), "Login failed: The user name or session token is wrong");
    EXPECT_TRUE(widget("LoginButton").button->interactable);
    // The result is not looked at, because the check below reports a client that is still
    // connected.
    pumpUntil([&] { return !login().client->IsConnected(); });
    EXPECT_FALSE(login().client->IsConnected());
}

// The event is built by hand and given straight to the handler, so no client is needed and each
// reason can be tried. The line "before" survives only the manual end, which the player asked for.
TEST_F(LoginControllerTest, EachReasonForALostConnectionHasItsOwnEnd)
{
    struct Case {
        const char* reason;
        const char* errorLine;
        bool idleAlert;
    };
    const Case cases[] = {
        {"manual", "before", false},
        {"kick", "Connection lost", false},
        {"ban", "Connection lost", false},
        {"unknown", "Connection lost", false},
        {"idle", "Connection lost", true},
    };
    startServer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        account = RecordingAccount{};
        menu = RecordingMenu{};
        loadMenu();
        frames(1);
        widget("ErrorText").text->text = "before";
        // Locked as during an attempt. Whatever the reason, the handler has to unlock it.
        widget("LoginButton").button->interactable = false;
        login().EnteredPlayerList = {"Asha"};
        widget("FriendsRoomPanel").setActive(true);
        net::Event lost{};
        lost.kind = EventKind::ConnectionLost;
        lost.params.PutUtfString("reason", c.reason);
        login().OnConnectionLost(lost);
        EXPECT_EQ(textOf("ErrorText"), c.errorLine);
        EXPECT_TRUE(widget("LoginButton").button->interactable);
        EXPECT_EQ(menu.alerts.size(), c.idleAlert ? 1u : 0u);
        EXPECT_EQ(account.count("Kicked_For_Idle"), c.idleAlert ? 1 : 0);
        if (c.idleAlert) {
            EXPECT_EQ(*menu.last(), (Alert{"ALERT!!", "you have been removed for being idle...", true}));
            // Being removed for idleness also clears the waiting room, both its player list and
            // its panel. The other reasons leave the list as it was.
            EXPECT_TRUE(login().EnteredPlayerList.empty());
            EXPECT_FALSE(widget("FriendsRoomPanel").activeSelf());
        } else {
            EXPECT_EQ(login().EnteredPlayerList.size(), 1u);
        }
    }
}

TEST_F(LoginControllerTest, TheServerRemovesAnIdlePlayerAndTheMenuSaysSo)
{
    gameserver::GameServiceOptions options;
    // The server measures real time and looks every 50 ms, so a player silent for 600 ms is
    // removed well within the limit of pumpUntil.
    options.config.idleTimeout = std::chrono::milliseconds(600);
    options.config.sweepInterval = std::chrono::milliseconds(50);
    startServer(options);
    signInPlayer(0);
    loadMenu();
    frames(1);
    // Waiting in a room of one's own: the test's clock stands still, so the
    // six-second keep-alive never goes out.
    login().OnRoomCreateClick();
    ASSERT_TRUE(pumpUntil([&] { return Settings::isPrivateRoom; }));
    ASSERT_TRUE(pumpUntil([&] { return account.count("Kicked_For_Idle") == 1; }));
    EXPECT_EQ(textOf("ErrorText"), "Connection lost");
    EXPECT_EQ(*menu.last(), (Alert{"ALERT!!", "you have been removed for being idle...", true}));
    EXPECT_TRUE(login().EnteredPlayerList.empty());
}

TEST_F(LoginControllerTest, TheKeepAliveGoesOutEverySixSecondsOnlyInAPrivateRoom)
{
    auto owner = inOthersPrivateRoom();
    ASSERT_TRUE(Settings::isPrivateRoom);
    // The owner's events pile up over the test, so this is a running total. A second result equal
    // to the first means that nothing new was sent.
    auto keepAlives = [&] {
        owner->pumpBriefly();
        return std::count_if(owner->events.begin(), owner->events.end(), [](const net::Event& e) {
            return e.kind == EventKind::ObjectMessage &&
                   e.params.GetParamObject("message").value_or(net::ParamObject{}).GetInt("x") == 0;
        });
    };
    // Thirteen seconds hold the sends at 6 and 12, while the next would fall at 18.
    runWithNetwork(13);
    EXPECT_EQ(keepAlives(), 2);
    // The player is still in the room. Clearing the flag alone must stop the messages.
    Settings::isPrivateRoom = false;
    runWithNetwork(13);
    EXPECT_EQ(keepAlives(), 2);
}

TEST_F(LoginControllerTest, QuittingInAPrivateRoomLeavesItThenDisconnects)
{
    auto owner = inOthersPrivateRoom();
    ASSERT_TRUE(Settings::isPrivateRoom);
    // Noted before the disconnect, while the client still knows its own user.
    const std::string me = login().client->MySelf()->name;
    login().Disconnect();
    // The flag falls within the call itself, before the server has answered.
    EXPECT_FALSE(Settings::isPrivateRoom);
    ASSERT_TRUE(owner->waitFor(EventKind::UserExitRoom, [&](const net::Event& e) { return e.user && e.user->name == me; }));
    ASSERT_TRUE(pumpUntil([&] { return !login().client->IsConnected(); }));
}

// Neither a server nor a signed-in player is set up, because a solo match needs no connection. The
// scene changes within one frame.
TEST_F(LoginControllerTest, ASoloMatchLoadsTheTableWithItsBannerAndKeepsTheTableChoice)
{
    loadMenu();
    frames(1);
    Settings::roomType = 2;
    login().OnSinglePlay();
    frames(1);
    EXPECT_TRUE(inTable());
    EXPECT_TRUE(Settings::isSinglePlayer);
    EXPECT_EQ(Settings::roomType, 2);
    EXPECT_EQ(menu.soloBanners, 1);
    EXPECT_EQ(menu.clicks, 1);
    EXPECT_EQ(account.count("Single_Player"), 1);
}

} // namespace
} // namespace Callbreak::testing
