// The online controller as the real menu scene wires it: the waiting room's
// share button and the lobby panel's "Browse rooms", pressed as a player
// presses them.
#include "MenuFixture.h"

#include "online/ConnectionHolder.h"
#include "online/FriendsRoomView.h"
#include "online/LobbyController.h"
#include "online/RoomCodeShare.h"
#include "online/Settings.h"
#include "server/game/LoopbackServer.h"
#include "services/ShareSheet.h"

namespace Callbreak::testing {
namespace {

// Records what it was asked to share and reports it shared at once.
class RecordingShareSheet final : public services::ShareSheet {
public:
    std::vector<std::string> texts;
    void share(const std::string& text, std::function<void(const services::ShareResult&)> done) override
    {
        texts.push_back(text);
        done({true, "messenger"});
    }
};

class MenuOnlineTest : public MenuFixture {
protected:
    void TearDown() override
    {
        ConnectionHolder::SetConnection(engine(), nullptr);
        Settings::ipAddress = "127.0.0.1";
        Settings::port = 9933;
        Settings::httpPort = 8080;
        Settings::roomType = 0;
    }
    engine::Node& onlineObject() { return node("LoginController"); }
};

TEST_F(MenuOnlineTest, TheShareButtonSendsExactlyTheRoomCodeShown)
{
    enterMenu();
    closeDailyReward();
    RecordingShareSheet sheet;
    onlineObject().getController<RoomCodeShare>()->shareSheet = &sheet;
    onlineObject().getController<FriendsRoomView>()->OpenFriendsRoomPanel(4711);
    frames(1);
    ASSERT_EQ(text("FriendsRoomPanel/Panel/RoomCodeText"), "4711");
    press("FriendsRoomPanel/Panel/Share");
    EXPECT_EQ(sheet.texts, std::vector<std::string>{"4711"});
    EXPECT_TRUE(log.contains("room code share: shared, to messenger"));
    EXPECT_TRUE(waitFor([&] { return backend.eventCount("Room_Code_Shared") == 1; }));
}

TEST_F(MenuOnlineTest, BrowseRoomsConnectsLogsInAndOpensTheLobbyOnThatConnection)
{
    // No room extension here: the lobby's own room request is refused and
    // it stays open.
    gameserver::testing::LoopbackServer server;
    enterMenu();
    closeDailyReward();
    server.verifier().allow(user().userId, backend.client().sessionToken());
    Settings::ipAddress = "127.0.0.1";
    Settings::port = server.port();
    press("MenuPanel/Online");
    ASSERT_TRUE(waitFor([&] { return shown("LobbyPanel/Panel/BrowseRooms"); }));
    press("LobbyPanel/Panel/BrowseRooms");
    ASSERT_TRUE(waitFor([&] { return engine().activeSceneName() == "Lobby"; }));
    frames(1);
    EXPECT_EQ(text("LoggedInText"), "Logged in as " + user().userId);
    auto held = ConnectionHolder::Connection(engine());
    ASSERT_NE(held, nullptr);
    EXPECT_TRUE(held->IsConnected());
    ConnectionHolder::SetConnection(engine(), nullptr);
}

} // namespace
} // namespace Callbreak::testing
