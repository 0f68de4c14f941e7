// What the server lets a room extension decide: who may join and on which
// seat, locking and hiding its room, closing it; and an extension's fault
// ending only its own room.
#include "LoopbackServer.h"

#include "base/Log.h"

#include <gtest/gtest.h>

namespace {

using gameserver::testing::createRoom;
using gameserver::testing::LoopbackServer;
using gameserver::testing::roomSettings;
using gameserver::testing::seatTogether;
using gameserver::testing::TestClient;
using net::EventKind;

class ExtensionRoom : public ::testing::Test {
protected:
    // Every name a test here logs in with has to be allowed first. The stranger is allowed too, so
    // that the refusal comes from the extension and not from the login.
    ExtensionRoom() { server.allowUsers({"alice", "bob", "carol", "stranger", "held"}); }

    static net::RoomSettings journalRoom(const std::string& name = "13alice_0") { return roomSettings(name, 4, "Journal"); }
    std::int32_t createJournalRoom(TestClient& owner) { return createRoom(owner, journalRoom()); }

    // Returns the text of the refusal. When no refusal arrives in the time waitFor allows, the
    // result is "(joined)", so a join that went through shows up in the failed comparison as a
    // readable word.
    std::string joinError(TestClient& client, std::int32_t roomId)
    {
        client.client.JoinRoom(roomId);
        auto refused = client.waitFor(EventKind::RoomJoinError);
        return refused ? refused->params.GetUtfString("errorMessage").value_or("") : "(joined)";
    }

    // Sends the command and waits until the newest journal line holds it between spaces, as " bet
    // " stands in "request bob bet seat 2". The test's next step then starts after the extension
    // has seen this one, even if another client takes that step. A command that journals anything
    // after its own request line would not match.
    void ask(TestClient& client, const std::string& command, net::ParamObject params = {})
    {
        client.client.SendExtensionRequest(command, params);
        client.waitUntil([&] {
            return server.onServer([&](gameserver::GameServer&) {
                return !server.journal().lines.empty() && server.journal().lines.back().find(" " + command + " ") != std::string::npos;
            });
        });
    }

    LoopbackServer server;
};

TEST_F(ExtensionRoom, AdmissionRefusesASeatsOrLeavesItToTheServer)
{
    TestClient alice, stranger, held, bob;
    ASSERT_TRUE(server.logIn(alice, "alice"));
    ASSERT_TRUE(server.logIn(stranger, "stranger"));
    ASSERT_TRUE(server.logIn(held, "held"));
    ASSERT_TRUE(server.logIn(bob, "bob"));
    const std::int32_t roomId = createJournalRoom(alice);

    EXPECT_EQ(joinError(stranger, roomId), "Strangers stay out");

    // alice sits on 1 as the creator, so 2, 3 and 4 are free. The server by itself would hand out
    // 2, so seat 3 can only come from the extension.
    net::ParamObject hold;
    hold.PutUtfString("name", "held");
    hold.PutInt("seat", 3);
    ask(alice, "hold", hold);
    net::ParamObject on;
    on.PutBool("on", true);
    ask(alice, "lock", on);
    EXPECT_EQ(joinError(bob, roomId), "The room is locked");
    // The hold outranks the lock: bob was just refused, while held gets in.
    held.client.JoinRoom(roomId);
    auto seated = held.waitFor(EventKind::RoomJoin);
    ASSERT_TRUE(seated);
    EXPECT_EQ(seated->params.GetInt("playerId"), 3) << "the seat the extension named, not the lowest free one";

    // Unlocked, and with no seat held for bob, the choice falls to the server: 1 and 3 are taken,
    // so he gets 2.
    net::ParamObject off;
    off.PutBool("on", false);
    ask(alice, "lock", off);
    bob.client.JoinRoom(roomId);
    auto joined = bob.waitFor(EventKind::RoomJoin);
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->params.GetInt("playerId"), 2);
}

TEST_F(ExtensionRoom, ALockedRoomLeavesTheRoomListAndComesBackUnlocked)
{
    TestClient alice, carol;
    ASSERT_TRUE(server.logIn(alice, "alice"));
    ASSERT_TRUE(server.logIn(carol, "carol"));
    const std::int32_t roomId = createJournalRoom(alice);
    // Taking this first RoomAdd now leaves the later wait for RoomAdd to find the one sent on
    // unlocking.
    ASSERT_TRUE(carol.waitFor(EventKind::RoomAdd));

    // Without an "on" parameter the command locks, the same as sending true.
    ask(alice, "lock");
    auto removed = carol.waitFor(EventKind::RoomRemove);
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->params.GetInt("roomId"), roomId);
    EXPECT_TRUE(carol.client.RoomList().empty());
    TestClient bob;
    ASSERT_TRUE(server.logIn(bob, "bob"));
    EXPECT_TRUE(bob.client.RoomList().empty()) << "a login's list leaves locked rooms out";

    net::ParamObject off;
    off.PutBool("on", false);
    ask(alice, "lock", off);
    auto added = carol.waitFor(EventKind::RoomAdd);
    ASSERT_TRUE(added);
    // alice kept her seat while the room was off the list, so it returns under its old id with one
    // user.
    EXPECT_EQ(added->room->id, roomId);
    EXPECT_EQ(added->room->userCount, 1);
}

TEST_F(ExtensionRoom, HidingTheRoomReachesItsFollowers)
{
    TestClient alice, carol;
    ASSERT_TRUE(server.logIn(alice, "alice"));
    ASSERT_TRUE(server.logIn(carol, "carol"));
    createJournalRoom(alice);
    ask(alice, "hide");
    // Hiding, unlike locking, keeps the room on the list and sets its flag. The size is tested
    // first because front() on an empty list is undefined.
    ASSERT_TRUE(carol.waitUntil([&] { return carol.client.RoomList().size() == 1 && carol.client.RoomList().front().isHidden; }));
    TestClient bob;
    ASSERT_TRUE(server.logIn(bob, "bob"));
    ASSERT_EQ(bob.client.RoomList().size(), 1U);
    EXPECT_TRUE(bob.client.RoomList().front().isHidden);
}

TEST_F(ExtensionRoom, ClosingTakesEveryUserOutAndTheRoomGoes)
{
    TestClient alice, bob;
    ASSERT_TRUE(server.logIn(alice, "alice"));
    ASSERT_TRUE(server.logIn(bob, "bob"));
    const std::int32_t roomId = seatTogether(alice, bob, journalRoom());
    ASSERT_NE(roomId, 0);
    alice.client.SendExtensionRequest("close", {});
    // The server handles the close some time after the request is sent, so both clients wait for
    // their exit before the server is asked for its rooms.
    for (TestClient* client : {&alice, &bob})
        EXPECT_TRUE(client->waitUntil([&] { return !client->client.LastJoinedRoom(); }));
    EXPECT_EQ(server.onServer([](gameserver::GameServer& game) { return game.roomCount(); }), 0U);
    const auto lines = server.onServer([&](gameserver::GameServer&) { return server.journal().lines; });
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& line) { return line.starts_with("left"); }), 0)
        << "the extension asked for it and hears nothing more";
}

TEST_F(ExtensionRoom, AFaultInAnExtensionEndsOnlyItsOwnRoom)
{
    // Both rounds run on the same server, so the second also shows that it survived the first. The
    // command is part of the room names to keep the rounds apart.
    for (const char* command : {"throw", "throwLater"}) {
        TestClient alice, bob, carol;
        ASSERT_TRUE(server.logIn(alice, "alice"));
        ASSERT_TRUE(server.logIn(bob, "bob"));
        ASSERT_TRUE(server.logIn(carol, "carol"));
        const std::int32_t faulty = seatTogether(alice, bob, journalRoom(std::string("faulty-") + command));
        ASSERT_NE(faulty, 0);
        carol.client.CreateRoom(roomSettings(std::string("healthy-") + command));
        ASSERT_TRUE(carol.waitFor(EventKind::RoomJoin));

        base::LogCapture log;
        alice.client.SendExtensionRequest(command, {});
        for (TestClient* client : {&alice, &bob}) {
            // A client may hear of the other's exit as well, so the event is matched on the
            // client's own name.
            auto left = client->waitFor(EventKind::UserExitRoom, [&](const net::Event& event) { return event.user->name == (client == &alice ? "alice" : "bob"); });
            EXPECT_TRUE(left) << command << ": each user is told it is out";
        }
        const auto lines = log.lines();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) { return line.find("failed: a fault in a") != std::string::npos; }))
            << command << ": the fault is logged";
        // The server and the other room go on.
        carol.client.SendExtensionRequest("ping", {});
        auto echoed = carol.waitFor(EventKind::ExtensionResponse);
        ASSERT_TRUE(echoed) << command;
        EXPECT_EQ(echoed->params.GetUtfString("cmd"), "ping");
        EXPECT_TRUE(alice.client.IsConnected());
        alice.client.Disconnect();
        bob.client.Disconnect();
        carol.client.Disconnect();
        server.onServer([](gameserver::GameServer& game) { return game.roomCount(); });
    }
}

TEST_F(ExtensionRoom, AnExtensionThatFailsToStartRefusesTheRoom)
{
    TestClient alice;
    ASSERT_TRUE(server.logIn(alice, "alice"));
    alice.client.CreateRoom(roomSettings("broken", 4, "Broken"));
    auto refused = alice.waitFor(EventKind::RoomCreationError);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->params.GetUtfString("errorMessage"), "The room could not be set up");
    // The failed start must leave nothing behind: the creator gets an error and the server counts
    // no room.
    EXPECT_EQ(server.onServer([](gameserver::GameServer& game) { return game.roomCount(); }), 0U);
}

} // namespace
