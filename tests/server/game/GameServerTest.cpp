/*
 * Runs a server and several clients in one process and checks what each client is told about
 * logins, rooms, seats, messages and extension requests. A test logs its clients in, sends
 * requests through them and waits for the event that answers; what no client can see, such as the
 * user and room counts, is read through onServer. To show that something does not arrive, a test
 * pumps the client for a while and then searches its events. Tests that need other limits build
 * their own server from a changed config. Refusal texts are compared word for word, so they change
 * together with the server's.
 */
#include "LoopbackServer.h"

#include <gtest/gtest.h>

namespace {

using gameserver::testing::createRoom;
using gameserver::testing::LoopbackServer;
using gameserver::testing::roomSettings;
using gameserver::testing::seatTogether;
using gameserver::testing::TestClient;
using net::EventKind;

class GameServerTest : public ::testing::Test {
protected:
    // The token that goes with a name allowed here is "token-" and the name, which the tests that
    // call Login by hand rely on.
    GameServerTest() { server.allowUsers({"alice", "bob", "carol", "dave", "erin", "frank"}); }

    LoopbackServer server;
};

TEST_F(GameServerTest, LoginIsAcceptedWithTheUsersOwnToken)
{
    TestClient alice;
    ASSERT_TRUE(server.logIn(alice, "alice"));
    ASSERT_TRUE(alice.client.MySelf());
    EXPECT_EQ(alice.client.MySelf()->name, "alice");
    EXPECT_TRUE(alice.client.IsConnected());
    EXPECT_EQ(server.onServer([](gameserver::GameServer& game) { return game.userCount(); }), 1u);
}

TEST_F(GameServerTest, LoginIsRefusedWithAClearMessage)
{
    struct Case {
        const char* user;
        const char* token;
        const char* zone;
        const char* error;
    };
    // mallory is not an allowed user, yet gets the same words as a wrong token, so the reply does
    // not tell which names exist. The last two names, one empty and one with a line break, get a
    // message of their own, not the one for a wrong token.
    const Case cases[] = {
        {"alice", "token-bob", "Callbreak", "The user name or session token is wrong"},
        {"alice", "", "Callbreak", "The user name or session token is wrong"},
        {"mallory", "token-mallory", "Callbreak", "The user name or session token is wrong"},
        {"alice", "token-alice", "Poker", "The zone \"Poker\" does not exist"},
        {"", "token-alice", "Callbreak", "The user name is not valid"},
        {"al\nice", "token-alice", "Callbreak", "The user name is not valid"},
    };
    for (const Case& refused : cases) {
        TestClient client;
        // Connected by hand, because server.logIn takes neither a token nor a zone.
        net::ClientConfig config;
        config.port = server.port();
        config.zone = refused.zone;
        client.client.Connect(config);
        ASSERT_TRUE(client.waitFor(EventKind::Connection));
        client.client.Login(refused.user, refused.token);
        auto error = client.waitFor(EventKind::LoginError);
        ASSERT_TRUE(error) << refused.user;
        EXPECT_EQ(error->params.GetUtfString("errorMessage"), refused.error) << refused.user;
        EXPECT_FALSE(client.client.MySelf());
    }
    // None of the refused logins may leave a user behind on the server.
    EXPECT_EQ(server.onServer([](gameserver::GameServer& game) { return game.userCount(); }), 0u);
}

TEST_F(GameServerTest, RequestsBeforeLoginAreRefused)
{
    TestClient client;
    net::ClientConfig config;
    config.port = server.port();
    client.client.Connect(config);
    ASSERT_TRUE(client.waitFor(EventKind::Connection));
    // No room exists yet either. The answer is about the login and not about the room, so the
    // login is checked first.
    client.client.JoinRoom(1);
    auto error = client.waitFor(EventKind::RequestError);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->params.GetUtfString("errorMessage"), "Log in first");
}

TEST_F(GameServerTest, ASlowTokenCheckHoldsUpNobodyElse)
{
    TestClient alice;
    ASSERT_TRUE(server.logIn(alice, "alice"));
    alice.client.CreateRoom(roomSettings("table"));
    ASSERT_TRUE(alice.waitFor(EventKind::RoomJoin));

    // The hold has to be in place before bob logs in, or his token could be decided before alice's
    // request is sent.
    server.verifier().hold("bob");
    TestClient bob;
    net::ClientConfig config;
    config.port = server.port();
    bob.client.Connect(config);
    ASSERT_TRUE(bob.waitFor(EventKind::Connection));
    bob.client.Login("bob", "token-bob");
    bob.client.CreateRoom(roomSettings("sent before the login was decided"));
    alice.client.SendExtensionRequest("meanwhile", {});
    // alice's answer arrives while bob's check is still open, which shows that the server does not
    // wait for the verifier.
    EXPECT_TRUE(alice.waitFor(EventKind::ExtensionResponse));
    EXPECT_FALSE(bob.has(EventKind::Login));

    server.verifier().release();
    EXPECT_TRUE(bob.waitFor(EventKind::Login));
    // What bob sent after the login waited for it, so it is not refused.
    EXPECT_TRUE(bob.waitFor(EventKind::RoomJoin));
}

TEST_F(GameServerTest, SecondLoginWithTheSameNameReplacesTheFirst)
{
    TestClient first;
    ASSERT_TRUE(server.logIn(first, "alice"));
    // The room is made on the first connection only. The second one sends no join, so the room and
    // seat 1 it ends up with come from the session it took over.
    std::int32_t roomId = createRoom(first, roomSettings("table"));
    TestClient second;
    ASSERT_TRUE(server.logIn(second, "alice"));
    auto lost = first.waitFor(EventKind::ConnectionLost);
    ASSERT_TRUE(lost);
    EXPECT_EQ(lost->params.GetUtfString("reason"), "kick");
    // The session, with its seat, moved to the new connection.
    ASSERT_TRUE(second.client.LastJoinedRoom());
    EXPECT_EQ(second.client.LastJoinedRoom()->id, roomId);
    EXPECT_EQ(second.client.MyPlayerId(roomId), 1);
    EXPECT_EQ(server.onServer([](gameserver::GameServer& game) { return game.userCount(); }), 1u);
}

TEST_F(GameServerTest, RoomListHoldsListedGroupsAndFollowsChanges)
{
    TestClient alice;
    ASSERT_TRUE(server.logIn(alice, "alice"));
    std::int32_t gameRoom = createRoom(alice, roomSettings("12alice_0"));
    net::RoomSettings unlisted = roomSettings("secret");
    unlisted.group = "staff";
    TestClient bob;
    ASSERT_TRUE(server.logIn(bob, "bob"));
    // bob does not sit in gameRoom, so naming it as the room to leave takes nobody out: carol
    // still sees it with one user. His own room is in another group than "games" and stays off her
    // list.
    bob.client.CreateRoom(unlisted, true, gameRoom);
    ASSERT_TRUE(bob.waitFor(EventKind::RoomJoin));

    TestClient carol;
    ASSERT_TRUE(server.logIn(carol, "carol"));
    ASSERT_EQ(carol.client.RoomList().size(), 1u);
    const net::RoomInfo& listed = carol.client.RoomList().front();
    EXPECT_EQ(listed.id, gameRoom);
    EXPECT_EQ(listed.name, "12alice_0");
    EXPECT_EQ(listed.group, "games");
    EXPECT_TRUE(listed.isGame);
    EXPECT_FALSE(listed.isHidden);
    EXPECT_FALSE(listed.isPasswordProtected);
    EXPECT_EQ(listed.userCount, 1);
    EXPECT_EQ(listed.maxUsers, 4);

    // Added, count changed, removed: seen by carol, who sits in no game room.
    TestClient dave;
    ASSERT_TRUE(server.logIn(dave, "dave"));
    // A hidden room with a password is still announced to followers, who learn of both through
    // flags.
    net::RoomSettings locked = roomSettings("locked");
    locked.password = "pw";
    locked.isHidden = true;
    std::int32_t lockedRoom = createRoom(dave, locked);
    auto added = carol.waitFor(EventKind::RoomAdd);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->room->id, lockedRoom);
    EXPECT_TRUE(added->room->isPasswordProtected);
    EXPECT_TRUE(added->room->isHidden);

    TestClient erin;
    ASSERT_TRUE(server.logIn(erin, "erin"));
    erin.client.JoinRoom(gameRoom);
    ASSERT_TRUE(erin.waitFor(EventKind::RoomJoin));
    // Making the locked room may change counts too, so the event is matched on the room and on the
    // new count: alice and erin make 2.
    EXPECT_TRUE(carol.waitFor(EventKind::UserCountChange, [&](const net::Event& event) { return event.room && event.room->id == gameRoom && event.room->userCount == 2; }));
    EXPECT_EQ(carol.client.RoomList().front().userCount, 2);
    // A later login sees the count of now, not of the first list sent.
    TestClient frank;
    ASSERT_TRUE(server.logIn(frank, "frank"));
    // Two of the three rooms are listed, gameRoom first as the older one; bob's unlisted room is
    // the third.
    ASSERT_EQ(frank.client.RoomList().size(), 2u);
    EXPECT_EQ(frank.client.RoomList().front().userCount, 2);

    // dave was the only user of his room, so it ends when he leaves and carol's list goes from 2
    // back to 1.
    dave.client.LeaveRoom();
    auto removed = carol.waitFor(EventKind::RoomRemove);
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->room->id, lockedRoom);
    EXPECT_EQ(carol.client.RoomList().size(), 1u);
}

TEST_F(GameServerTest, PlayersAtATableGetTheRoomListAfreshWhenTheyLeave)
{
    TestClient alice;
    TestClient bob;
    ASSERT_TRUE(server.logIn(alice, "alice"));
    ASSERT_TRUE(server.logIn(bob, "bob"));
    std::int32_t table = createRoom(alice, roomSettings("table"));
    // Marks where alice's events stand before the other room is made, so that the loop below looks
    // only at what came after. The brief pump gives an unwanted RoomAdd time to arrive.
    const std::size_t seenAtTable = alice.events.size();
    std::int32_t other = createRoom(bob, roomSettings("other"));
    alice.pumpBriefly();
    for (std::size_t i = seenAtTable; i < alice.events.size(); ++i)
        EXPECT_NE(alice.events[i].kind, EventKind::RoomAdd);

    alice.client.LeaveRoom(table);
    // Leaving empties alice's own table, which goes, so the fresh list holds just bob's room.
    // Matching on the size passes over a list that still has both.
    ASSERT_TRUE(alice.waitFor(EventKind::RoomListUpdate, [](const net::Event& event) { return event.rooms.size() == 1; }));
    ASSERT_EQ(alice.client.RoomList().size(), 1u);
    EXPECT_EQ(alice.client.RoomList().front().id, other);
}

TEST(GameServerRoomList, LongListArrivesWholeBeforeTheLogin)
{
    gameserver::ServerConfig config = LoopbackServer::testConfig();
    // alice makes 750 rooms alone, so the limit on rooms for one user has to lie above that.
    config.maxRoomsPerUser = 1000;
    LoopbackServer server(config);
    server.verifier().allow("alice", "a");
    server.verifier().allow("bob", "b");
    TestClient alice;
    ASSERT_TRUE(alice.logIn(server.port(), "alice", "a"));
    // With 60 letters and one to three digits each, the names alone come to more than 47,000
    // characters, which makes the list sent at login a long one.
    constexpr int roomCount = 750;
    // With false the creator is not seated. alice therefore stays outside the rooms and goes on
    // following the list, which the wait below counts on.
    for (int i = 0; i < roomCount; ++i)
        alice.client.CreateRoom(roomSettings(std::string(60, 'r') + std::to_string(i)), false);
    ASSERT_TRUE(alice.waitUntil([&] { return alice.client.RoomList().size() == roomCount; }));

    TestClient bob;
    std::size_t listedAtLogin = 0;
    // The size is taken inside the Login listener, at the moment the event is delivered. Read
    // after logIn returned, it would also count rooms that came in later.
    bob.client.AddEventListener(EventKind::Login, [&](const net::Event&) { listedAtLogin = bob.client.RoomList().size(); });
    ASSERT_TRUE(bob.logIn(server.port(), "bob", "b"));
    EXPECT_EQ(listedAtLogin, static_cast<std::size_t>(roomCount));
    // The list keeps the order of creation, so its last name ends in 749.
    EXPECT_EQ(bob.client.RoomList().back().name, std::string(60, 'r') + std::to_string(roomCount - 1));
}

TEST_F(GameServerTest, CreateSeatsTheCreatorAndJoinSeatsTheNext)
{
    TestClient alice;
    TestClient bob;
    ASSERT_TRUE(server.logIn(alice, "alice"));
    ASSERT_TRUE(server.logIn(bob, "bob"));
    std::int32_t roomId = createRoom(alice, roomSettings("table"));
    EXPECT_EQ(alice.client.MyPlayerId(roomId), 1);

    bob.client.JoinRoom(roomId);
    auto joined = bob.waitFor(EventKind::RoomJoin);
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->params.GetInt("playerId"), 2);
    EXPECT_EQ(bob.client.MyPlayerId(roomId), 2);
    // The joiner's copy of the room already counts himself, next to alice who was there first.
    ASSERT_EQ(joined->room->users.size(), 2u);
    EXPECT_EQ(joined->room->users[0].name, "alice");

    auto entered = alice.waitFor(EventKind::UserEnterRoom);
    ASSERT_TRUE(entered);
    EXPECT_EQ(entered->user->name, "bob");
    EXPECT_EQ(entered->user->playerId, 2);
    EXPECT_EQ(entered->room->users.size(), 2u);
}

TEST_F(GameServerTest, JoinRefusalsSayWhy)
{
    TestClient alice;
    TestClient bob;
    TestClient carol;
    ASSERT_TRUE(server.logIn(alice, "alice"));
    ASSERT_TRUE(server.logIn(bob, "bob"));
    ASSERT_TRUE(server.logIn(carol, "carol"));
    // The only seat goes to alice as the creator, so the room is full from the start.
    std::int32_t single = createRoom(alice, roomSettings("single", 1));
    net::RoomSettings locked = roomSettings("locked");
    locked.password = "sesame";
    std::int32_t lockedRoom = createRoom(bob, locked);

    struct Case {
        std::int32_t roomId;
        const char* password;
        const char* error;
    };
    // A missing password and a wrong one get the same answer.
    const Case cases[] = {
        {single, "", "The room is full"},
        {9999, "", "The room does not exist"},
        {lockedRoom, "", "The room password is wrong"},
        {lockedRoom, "open", "The room password is wrong"},
    };
    for (const Case& refused : cases) {
        carol.client.JoinRoom(refused.roomId, refused.password);
        auto error = carol.waitFor(EventKind::RoomJoinError);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->params.GetUtfString("errorMessage"), refused.error) << refused.roomId;
    }
    // The refusals before this do not count against carol: the right password still lets her in.
    carol.client.JoinRoom(lockedRoom, "sesame");
    EXPECT_TRUE(carol.waitFor(EventKind::RoomJoin));
}

TEST_F(GameServerTest, CreateRefusalsSayWhy)
{
    TestClient alice;
    ASSERT_TRUE(server.logIn(alice, "alice"));
    createRoom(alice, roomSettings("taken"));
    struct Case {
        net::RoomSettings settings;
        const char* error;
    };
    net::RoomSettings noUsers = roomSettings("empty", 0);
    net::RoomSettings wrongClass = roomSettings("wrong");
    // The extension's name is still a valid one here. The class has to match as well, and a
    // mismatch is answered like an unknown extension.
    wrongClass.extensionClass = "other";
    // The user limits 0 and 1000 lie beyond either end of the accepted range. Each case is refused
    // for one reason, since the rest of its settings would be accepted.
    const Case cases[] = {
        {roomSettings("taken"), "A room with that name exists"},
        {roomSettings(""), "The room settings are not valid"},
        {noUsers, "The room settings are not valid"},
        {roomSettings("many", 1000), "The room settings are not valid"},
        {roomSettings("unknown", 4, "NoSuchExtension"), "The room extension does not exist"},
        {wrongClass, "The room extension does not exist"},
    };
    for (const Case& refused : cases) {
        alice.client.CreateRoom(refused.settings);
        auto error = alice.waitFor(EventKind::RoomCreationError);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->params.GetUtfString("errorMessage"), refused.error) << refused.settings.name;
    }
}

TEST_F(GameServerTest, CreateLeavesTheRoomToLeave)
{
    TestClient alice;
    TestClient bob;
    ASSERT_TRUE(server.logIn(alice, "alice"));
    ASSERT_TRUE(server.logIn(bob, "bob"));
    std::int32_t first = seatTogether(alice, bob, roomSettings("first"));
    ASSERT_NE(first, 0);

    // One request does both: alice is seated in the new room and taken out of the first, so bob
    // sees her go and she ends up in one room, not two.
    alice.client.CreateRoom(roomSettings("second"), true, first);
    auto joined = alice.waitFor(EventKind::RoomJoin);
    ASSERT_TRUE(joined);
    auto left = bob.waitFor(EventKind::UserExitRoom);
    ASSERT_TRUE(left);
    EXPECT_EQ(left->user->name, "alice");
    ASSERT_EQ(alice.client.JoinedRooms().size(), 1u);
    EXPECT_EQ(alice.client.LastJoinedRoom()->id, joined->room->id);
}

TEST_F(GameServerTest, LeaveTellsEveryoneInTheRoomAndTheLeaver)
{
    TestClient alice;
    TestClient bob;
    ASSERT_TRUE(server.logIn(alice, "alice"));
    ASSERT_TRUE(server.logIn(bob, "bob"));
    std::int32_t roomId = seatTogether(alice, bob, roomSettings("table"));
    ASSERT_NE(roomId, 0);

    bob.client.LeaveRoom();
    auto seenByAlice = alice.waitFor(EventKind::UserExitRoom);
    // The leaver gets the same event as those who stay, and it names him in both places.
    auto seenByBob = bob.waitFor(EventKind::UserExitRoom);
    ASSERT_TRUE(seenByAlice && seenByBob);
    EXPECT_EQ(seenByAlice->user->name, "bob");
    EXPECT_EQ(seenByBob->user->name, "bob");
    EXPECT_FALSE(bob.client.LastJoinedRoom());
    EXPECT_EQ(alice.client.LastJoinedRoom()->users.size(), 1u);

    // The id is given because bob has no joined room left to fall back on. A second leave is
    // refused, not ignored.
    bob.client.LeaveRoom(roomId);
    auto error = bob.waitFor(EventKind::RequestError);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->params.GetUtfString("errorMessage"), "You are not in that room");
}

TEST_F(GameServerTest, ObjectMessagesReachTheOtherUsersOfTheRoom)
{
    TestClient alice;
    TestClient bob;
    TestClient carol;
    ASSERT_TRUE(server.logIn(alice, "alice"));
    ASSERT_TRUE(server.logIn(bob, "bob"));
    ASSERT_TRUE(server.logIn(carol, "carol"));
    std::int32_t roomId = seatTogether(alice, bob, roomSettings("table"));
    ASSERT_NE(roomId, 0);
    createRoom(carol, roomSettings("elsewhere"));

    net::ParamObject keepAlive;
    keepAlive.PutInt("x", 0);
    alice.client.SendObjectMessage(keepAlive);
    auto received = bob.waitFor(EventKind::ObjectMessage);
    ASSERT_TRUE(received);
    EXPECT_EQ(received->user->name, "alice");
    EXPECT_EQ(received->params.GetParamObject("message"), keepAlive);
    EXPECT_EQ(received->room->id, roomId);

    // Both clients are pumped first, as a message still on its way would otherwise be missed. The
    // message goes neither to another room nor back to its sender.
    carol.pumpBriefly();
    alice.pumpBriefly();
    EXPECT_FALSE(carol.has(EventKind::ObjectMessage));
    EXPECT_FALSE(alice.has(EventKind::ObjectMessage));

    // Only a room's own users may send to it.
    carol.client.SendObjectMessage(keepAlive, roomId);
    EXPECT_TRUE(carol.waitFor(EventKind::RequestError));
}

TEST_F(GameServerTest, ExtensionRequestsReachTheRoomsExtensionAndItsAnswersTheirUsers)
{
    TestClient alice;
    TestClient bob;
    ASSERT_TRUE(server.logIn(alice, "alice"));
    ASSERT_TRUE(server.logIn(bob, "bob"));
    std::int32_t roomId = seatTogether(alice, bob, roomSettings("table"));
    ASSERT_NE(roomId, 0);

    net::ParamObject params;
    // The array and the float have to survive the way there and back. 3.1 has no exact binary
    // form, so the comparison holds only if the float comes back unrounded.
    params.PutIntArray("cards", {0, 51});
    params.PutFloat("score", 3.1f);
    bob.client.SendExtensionRequest("ready", params);
    auto echoed = bob.waitFor(EventKind::ExtensionResponse);
    ASSERT_TRUE(echoed);
    EXPECT_EQ(echoed->params.GetUtfString("cmd"), "ready");
    EXPECT_EQ(echoed->params.GetParamObject("params"), params);
    EXPECT_EQ(echoed->params.GetInt("roomId"), roomId);

    // This command is answered to the whole room, while "ready" is answered to its sender alone.
    // It is sent second, so alice has had time to receive a stray "ready" before the check.
    bob.client.SendExtensionRequest("echoRoom", params);
    EXPECT_TRUE(alice.waitFor(EventKind::ExtensionResponse, [](const net::Event& event) { return event.params.GetUtfString("cmd") == "echoRoom"; }));
    EXPECT_TRUE(bob.waitFor(EventKind::ExtensionResponse, [](const net::Event& event) { return event.params.GetUtfString("cmd") == "echoRoom"; }));
    alice.pumpBriefly();
    EXPECT_FALSE(alice.has(EventKind::ExtensionResponse, [](const net::Event& event) { return event.params.GetUtfString("cmd") == "ready"; }));
}

TEST_F(GameServerTest, ExtensionRequestsOutsideTheSendersRoomsAreRefused)
{
    TestClient alice;
    TestClient bob;
    ASSERT_TRUE(server.logIn(alice, "alice"));
    ASSERT_TRUE(server.logIn(bob, "bob"));
    std::int32_t echoRoom = createRoom(alice, roomSettings("table"));
    std::int32_t plainRoom = createRoom(bob, roomSettings("plain", 4, ""));

    struct Case {
        std::int32_t roomId;
        const char* error;
    };
    // bob sits in plainRoom, so he passes the membership check and is refused for the extension.
    // Room 777 does not exist but reads like a room he is not in, unlike a join, which says that
    // the room is missing.
    const Case cases[] = {{echoRoom, "You are not in that room"}, {plainRoom, "The room has no extension"}, {777, "You are not in that room"}};
    for (const Case& refused : cases) {
        bob.client.SendExtensionRequest("ready", {}, refused.roomId);
        auto error = bob.waitFor(EventKind::RequestError);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->params.GetUtfString("errorMessage"), refused.error) << refused.roomId;
    }
    alice.pumpBriefly();
    EXPECT_FALSE(alice.has(EventKind::ExtensionResponse));
}

TEST_F(GameServerTest, ExtensionSeesJoinsLeavesAndRequestsWithSeats)
{
    TestClient alice;
    TestClient bob;
    ASSERT_TRUE(server.logIn(alice, "alice"));
    ASSERT_TRUE(server.logIn(bob, "bob"));
    std::int32_t roomId = seatTogether(alice, bob, roomSettings("journal", 4, "Journal"));
    ASSERT_NE(roomId, 0);
    bob.client.SendExtensionRequest("bet", {});
    bob.client.LeaveRoom();
    // bob's own exit is the last thing the server does for him here. Once he sees it, the bet and
    // the leave are both handled and the journal can be compared whole and in order.
    ASSERT_TRUE(bob.waitFor(EventKind::UserExitRoom));
    auto lines = server.onServer([&](gameserver::GameServer&) { return server.journal().lines; });
    EXPECT_EQ(lines, (std::vector<std::string>{"joined alice", "joined bob", "request bob bet seat 2", "left bob"}));
}

TEST_F(GameServerTest, ExtensionCanKickAndRunTimers)
{
    TestClient alice;
    TestClient bob;
    ASSERT_TRUE(server.logIn(alice, "alice"));
    ASSERT_TRUE(server.logIn(bob, "bob"));
    std::int32_t roomId = seatTogether(alice, bob, roomSettings("journal", 4, "Journal"));
    ASSERT_NE(roomId, 0);

    net::ParamObject delay;
    delay.PutInt("ms", 20);
    alice.client.SendExtensionRequest("cancelledTimer", {});
    alice.client.SendExtensionRequest("cancelDueTimer", {});
    alice.client.SendExtensionRequest("timer", delay);
    // Counts every extension answer bob has received, whatever its command. The "timer" request
    // accounts for two of them, so a cancelled timer that ran and answered him would make it
    // three.
    const auto ticks = [&] { return std::count_if(bob.events.begin(), bob.events.end(), [](const net::Event& event) { return event.kind == EventKind::ExtensionResponse; }); };
    EXPECT_TRUE(bob.waitUntil([&] { return ticks() >= 2; }));
    // Reaching two is not enough; the extra pump leaves time for a third tick to show itself.
    bob.pumpBriefly();
    EXPECT_EQ(ticks(), 2) << "a cancelled timer never runs, even one already due";

    bob.client.SendExtensionRequest("kickMe", {});
    auto lost = bob.waitFor(EventKind::ConnectionLost);
    ASSERT_TRUE(lost);
    EXPECT_EQ(lost->params.GetUtfString("reason"), "kick");
    // A kick takes the user out of the room as well as off the server, so those who stay see a
    // normal exit.
    auto left = alice.waitFor(EventKind::UserExitRoom);
    ASSERT_TRUE(left);
    EXPECT_EQ(left->user->name, "bob");
}

} // namespace

namespace {

TEST(GameServerLimits, OneUserCannotFillTheServerWithRooms)
{
    gameserver::ServerConfig config = LoopbackServer::testConfig();
    config.maxRoomsPerUser = 2;
    LoopbackServer server(config);
    server.verifier().allow("alice", "a");
    server.verifier().allow("bob", "b");
    TestClient alice;
    TestClient bob;
    ASSERT_TRUE(alice.logIn(server.port(), "alice", "a"));
    ASSERT_TRUE(bob.logIn(server.port(), "bob", "b"));
    bob.client.CreateRoom(roomSettings("bobs"));
    auto bobs = bob.waitFor(EventKind::RoomJoin);
    ASSERT_TRUE(bobs);

    // Two rooms bring alice exactly to the limit of 2. From here both creating and joining are
    // refused with the same words.
    for (const char* name : {"one", "two"}) {
        alice.client.CreateRoom(roomSettings(name));
        ASSERT_TRUE(alice.waitFor(EventKind::RoomJoin));
    }
    alice.client.CreateRoom(roomSettings("three"));
    auto refused = alice.waitFor(EventKind::RoomCreationError);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->params.GetUtfString("errorMessage"), "You are in too many rooms");
    alice.client.JoinRoom(bobs->room->id);
    auto joinRefused = alice.waitFor(EventKind::RoomJoinError);
    ASSERT_TRUE(joinRefused);
    EXPECT_EQ(joinRefused->params.GetUtfString("errorMessage"), "You are in too many rooms");
    // Leaving one on creation makes room for the new one.
    alice.client.CreateRoom(roomSettings("three"), true, alice.client.LastJoinedRoom()->id);
    EXPECT_TRUE(alice.waitFor(EventKind::RoomJoin));

    // Empty rooms are counted apart from the rooms she sits in: already in two, she may still make
    // two more without a seat, and the third is refused. With no seat there is no RoomJoin to wait
    // for, so RoomAdd is the sign of success.
    for (const char* name : {"empty1", "empty2"}) {
        alice.client.CreateRoom(roomSettings(name), false);
        ASSERT_TRUE(alice.waitFor(EventKind::RoomAdd, [&](const net::Event& event) { return event.room->name == name; }));
    }
    alice.client.CreateRoom(roomSettings("empty3"), false);
    auto tooMany = alice.waitFor(EventKind::RoomCreationError);
    ASSERT_TRUE(tooMany);
    EXPECT_EQ(tooMany->params.GetUtfString("errorMessage"), "You have too many empty rooms");

    // Her rooms, used or not, go when she does; bob's stays.
    alice.client.Disconnect();
    ASSERT_TRUE(alice.waitFor(EventKind::ConnectionLost));
    // The server learns of the lost connection in its own time, so the count is polled. It falls
    // from five rooms, two used and two empty of alice's and one of bob's, to one.
    ASSERT_TRUE(bob.waitUntil([&] { return server.onServer([](gameserver::GameServer& game) { return game.roomCount(); }) == 1; }));
}

} // namespace
