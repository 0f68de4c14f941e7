// The lobby scene on a game server on loopback: without a held connection it
// leaves for the menu; with one it seats the player in an open room of the
// table, and keeps its room list by the rules of room-added and
// room-removed notices. This server runs no Callbreak extension, so a room
// the lobby asks for is refused and the lobby stays put.
#include "engine/EngineFixture.h"

#include "online/ConnectionHolder.h"
#include "online/GameListItem.h"
#include "online/Lobby.h"
#include "online/LobbyController.h"
#include "online/LoginController.h"
#include "online/Settings.h"
#include "server/game/LoopbackServer.h"

#include <thread>

namespace Callbreak {
namespace {

using gameserver::testing::roomSettings;
using gameserver::testing::TestClient;
using net::EventKind;

// Runs a real server on loopback beside the engine. Tests first let other users create rooms, then
// hold a logged-in client and load the lobby, which picks that client up. Answers arrive in real
// time, so waiting means running frames until a condition holds.
class LobbyControllerTest : public engine::testing::EngineFixture {
protected:
    gameserver::testing::LoopbackServer server;
    // Held by pointer so that the references given out by other() stay valid when the vector
    // grows. The clients live until the test ends, which keeps their rooms occupied.
    std::vector<std::unique_ptr<TestClient>> others;
    // Numbers the login names, so each user gets its own: "other1", "other2" and so on.
    int made = 0;

    void SetUp() override
    {
        // The menu and the table are empty scenes, because the tests only ask which scene is
        // active.
        engine.registerScene(LoginController::menuScene, [](engine::Node&) {});
        engine.registerScene(LoginController::tableScene, [](engine::Node&) {});
        engine.registerScene(LoginController::lobbyScene, [this](engine::Node& root) { buildLobby(root); });
    }
    void TearDown() override
    {
        // The held connection and the room type are shared static state that outlives a test;
        // without this reset the next one would start with them.
        ConnectionHolder::SetConnection(engine, nullptr);
        Settings::roomType = 0;
    }

    void buildLobby(engine::Node& root)
    {
        // The label is added before the controller is wired, since root.find has to meet it below.
        root.addChild("LoggedIn").text = std::make_unique<engine::Text>();
        engine::Node& content = root.addChild("Rooms");
        auto& lobby = root.addChild("Controller").addController<LobbyController>();
        lobby.loggedInText = *root.find("LoggedIn");
        lobby.gameListContent = content;
        // Builds one row for a listed room. The label must be the row's first child, because
        // rows() reads the name from there.
        lobby.gameListItem = [](engine::Node& parent) -> GameListItem& {
            engine::Node& row = parent.addChild("Row");
            row.button = std::make_unique<engine::Button>();
            row.addChild("Name").text = std::make_unique<engine::Text>();
            auto& item = row.addController<GameListItem>();
            item.button = row;
            item.nameLabel = *row.find("Name");
            return item;
        };
    }

    // The menu's connection, logged in as `name`, held for the lobby.
    std::shared_ptr<net::Client> held(const std::string& name)
    {
        auto client = std::make_shared<net::Client>();
        // The verifier has to know the name and token before the login reaches the server.
        server.verifier().allow(name, "token");
        net::ClientConfig config;
        config.port = server.port();
        client->Connect(config);
        // The login waits for the connection event. The lambda captures the local client and name
        // by reference, so it must not outlive this function.
        client->AddEventListener(EventKind::Connection, [&](const net::Event&) { client->Login(name, "token"); });
        // The lobby is not loaded yet, so the client's events are processed here until its own
        // user is known.
        pumpUntil([&] {
            client->ProcessEvents();
            return client->MySelf().has_value();
        });
        // Drops the lambda above before its captured references go out of scope, and hands the
        // lobby a client without listeners.
        client->RemoveAllEventListeners();
        ConnectionHolder::SetConnection(engine, client);
        return client;
    }
    TestClient& other()
    {
        auto& one = *others.emplace_back(std::make_unique<TestClient>());
        const std::string name = "other" + std::to_string(++made);
        server.verifier().allow(name, "t");
        EXPECT_TRUE(one.logIn(server.port(), name, "t"));
        return one;
    }
    // Creates a room and waits until its owner has joined it; gives -1 if no join arrives. The
    // owner stays inside, so the room counts one user and is open to the lobby.
    std::int32_t roomOf(TestClient& owner, net::RoomSettings settings)
    {
        owner.client.CreateRoom(settings);
        auto joined = owner.waitFor(EventKind::RoomJoin);
        return joined && joined->room ? joined->room->id : -1;
    }
    // Runs frames until the condition holds and returns false after 20 seconds. The short sleep
    // leaves real time for the network, which frames alone would not wait for.
    bool pumpUntil(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // Frames for a short real while, for what must not happen.
    void settle()
    {
        // Something that must not happen gives no signal to wait for, so a fixed 300 ms has to do.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        while (std::chrono::steady_clock::now() < until) {
            frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    std::vector<std::string> rows()
    {
        std::vector<std::string> names;
        engine::Node& content = *engine.findObject("Rooms");
        for (std::size_t i = 0; i < content.childCount(); ++i)
            names.push_back(content.child(i).child(0).text->text);
        return names;
    }
};

TEST_F(LobbyControllerTest, WithoutAHeldConnectionTheMenuLoadsAndNoClientIsTouched)
{
    engine.loadScene(LoginController::lobbyScene);
    frames(2);
    EXPECT_EQ(engine.activeSceneName(), LoginController::menuScene);
    EXPECT_FALSE(ConnectionHolder::IsInitialized());
}

TEST_F(LobbyControllerTest, ItSeatsThePlayerInTheFirstOpenRoomOfTheTableAndHandsOver)
{
    TestClient& first = other();
    TestClient& second = other();
    // This room comes first but belongs to table 1, so the lobby has to pass over it and take the
    // one of table 100.
    roomOf(first, roomSettings("3other_1", 4, ""));
    const auto wanted = roomOf(second, roomSettings("4other_100", 4, ""));
    Settings::roomType = 100; // the lobby also sits at a private table's room
    auto client = held("me");
    engine.loadScene(LoginController::lobbyScene);
    // The answer to its join can hand over to the table within the lobby's
    // first frame: what it showed is read on each frame until then.
    std::string loggedIn;
    ASSERT_TRUE(pumpUntil([&] {
        // The label is gone once the table scene is active, so the last text seen is kept.
        if (const engine::Node* shown = engine.findObject("LoggedIn"))
            loggedIn = shown->text->text;
        return engine.activeSceneName() == LoginController::tableScene;
    }));
    EXPECT_EQ(loggedIn, "Logged in as me");
    ASSERT_TRUE(client->LastJoinedRoom());
    EXPECT_EQ(client->LastJoinedRoom()->id, wanted);
}

TEST_F(LobbyControllerTest, TheListIsBuiltOnlyOnNoticesAndShowsOnlyOpenGameRooms)
{
    TestClient& owner = other();
    roomOf(owner, roomSettings("1before_0", 4, ""));
    // No room here is of table 3, so the lobby finds no seat and its own request for a room is
    // refused. It therefore stays open while its list is watched.
    Settings::roomType = 3;
    auto client = held("me");
    engine.loadScene(LoginController::lobbyScene);
    settle();
    // The room was there before the lobby loaded, yet it is not listed until a notice causes the
    // list to be built.
    EXPECT_TRUE(rows().empty()) << "built before any notice";

    TestClient& adder = other();
    net::RoomSettings notGame = roomSettings("chat", 4, "");
    notGame.isGame = false;
    roomOf(adder, notGame);
    settle();
    EXPECT_TRUE(rows().empty()) << "a room that is no game room rebuilt the list";

    net::RoomSettings hidden = roomSettings("2hidden_0", 4, "");
    hidden.isHidden = true;
    roomOf(other(), hidden);
    net::RoomSettings locked = roomSettings("2locked_0", 4, "");
    locked.password = "pw";
    roomOf(other(), locked);
    const auto added = roomOf(other(), roomSettings("5added_0", 4, ""));
    // The list now shows the earlier room as well as the new one, while the hidden and the locked
    // room stay out. Waiting for two rows lets the notices arrive in their own time.
    ASSERT_TRUE(pumpUntil([&] { return rows().size() == 2; }));
    EXPECT_EQ(rows(), (std::vector<std::string>{"1before_0", "5added_0"}));

    // Rows join their rooms; a room that went is gone from the list.
    others.back()->client.LeaveRoom();
    // The last client made owns "5added_0" and was alone in it, so the room goes away when it
    // leaves.
    ASSERT_TRUE(pumpUntil([&] { return rows() == std::vector<std::string>{"1before_0"}; }));
    engine::Node& row = engine.findObject("Rooms")->child(0);
    EXPECT_NE(row.getController<GameListItem>()->roomId, added);
    // The click joins the row's own room although it is of table 0 and the lobby was opened for
    // table 3.
    row.button->onClick.invoke();
    ASSERT_TRUE(pumpUntil([&] { return engine.activeSceneName() == LoginController::tableScene; }));
    EXPECT_EQ(client->LastJoinedRoom()->name, "1before_0");
}

TEST_F(LobbyControllerTest, ALostConnectionGoesToTheMenuUnlessTheApplicationQuits)
{
    for (const bool quitting : {false, true}) {
        SCOPED_TRACE(quitting ? "quitting" : "playing");
        // No room exists for table 3, so the lobby is still open when the connection ends.
        Settings::roomType = 3;
        auto client = held(quitting ? "q" : "p");
        engine.loadScene(LoginController::lobbyScene);
        frames(1);
        auto* lobby = engine.findObject("Controller")->getController<LobbyController>();
        // Set before the logout, so that the flag is in place when the lost connection is noticed.
        lobby->shuttingDown = quitting;
        lobby->OnLogoutButtonClick();
        pumpUntil([&] { return !client->IsConnected(); });
        // Gives the scene change time to happen in the first pass, and time to show that it does
        // not in the second.
        settle();
        EXPECT_EQ(engine.activeSceneName(), quitting ? LoginController::lobbyScene : LoginController::menuScene);
    }
}

TEST_F(LobbyControllerTest, TheCarouselGrowsTheItemNearestItsCentre)
{
    engine.registerScene("Carousel", [](engine::Node& root) {
        engine::Node& items = root.addChild("Items");
        // Every item starts enlarged, so the outer two have to shrink to 1 while the middle one
        // keeps its 1.5.
        for (int i = 0; i < 3; ++i)
            items.addChild("Item" + std::to_string(i)).localScale = {1.5f, 1.5f, 1.5f};
        auto& lobby = root.addController<Lobby>();
        lobby.ta = items;
        // With content giving 1, the item at index 1 is the one expected to stay large.
        lobby.content = [] { return 1; };
    });
    engine.loadScene("Carousel");
    frames(1);
    engine.sceneRoot().getController<Lobby>()->focus();
    // The scaling takes time, so the sizes are read after it has run on for a while.
    run(0.6);
    engine::Node& items = *engine.findObject("Items");
    EXPECT_FLOAT_EQ(items.child(0).localScale.x, 1);
    EXPECT_FLOAT_EQ(items.child(1).localScale.x, 1.5f);
    // The checks use different axes across the items, so a scale applied to x alone would fail.
    EXPECT_FLOAT_EQ(items.child(1).localScale.z, 1.5f);
    EXPECT_FLOAT_EQ(items.child(2).localScale.y, 1);
}

} // namespace
} // namespace Callbreak
