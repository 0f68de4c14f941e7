// A private room on the test double of a room: entering the waiting room
// and seeing who is there, ready marks, the owner's start refused and
// accepted, the wait for the tables, a late joiner, and the owner leaving.
#include "CallbreakRoomFixture.h"

namespace callbreaktest {
namespace {

// Tests use enter() first and ready() after it, because ready() sends its request without making
// the extension. The room differs from the fixture's default by its name alone; the limit of four
// users and the single computer name "Maya" stay.
class PrivateRoom : public CallbreakRoom {
protected:
    PrivateRoom() : CallbreakRoom("5al_100") {}

    // User `id` ("user<id>", shown as "Friend <id>") joins and enters.
    std::int32_t enter(std::int32_t id)
    {
        // Makes and attaches the extension before the join, since it is created on first use and
        // could not hear a user who came earlier.
        extension();
        const auto seat = room.join(id, "user" + std::to_string(id));
        EXPECT_TRUE(seat);
        ParamObject entered;
        entered.PutUtfString("enteredPlayerUserName", "Friend " + std::to_string(id));
        entered.PutUtfString("enteredPlayerAvatarUrl", "https://example.invalid/" + std::to_string(id));
        // The avatar id repeats the user id, so a message that mixes up two players shows in the
        // number as well as in the name.
        entered.PutInt("enteredPlayerAvatarId", id);
        room.request(id, "privateRoomJoinHandler", entered);
        // EXPECT_TRUE does not stop the test, so a refused join answers 0, which matches none of
        // the seats expected here.
        return seat.value_or(0);
    }
    void ready(std::int32_t id)
    {
        ParamObject params;
        params.PutUtfString("name", "Friend " + std::to_string(id));
        params.PutUtfString("url", "");
        params.PutInt("avatarId", id);
        room.request(id, "privatePlayerReady", params);
    }
};

TEST_F(PrivateRoom, IsKeptOutOfTheRoomListAndHiddenFromTheStart)
{
    extension();
    EXPECT_TRUE(room.isLocked());
    EXPECT_TRUE(room.room().isHidden);
    // Seats from join() count from 1, while the player ids in messages count from 0: user 1 has
    // seat 1 and player id 0.
    EXPECT_EQ(enter(1), 1) << "joined by its code all the same";
}

TEST_F(PrivateRoom, ANewcomerIsShownToAllAndSeesEverySeatAlreadyTaken)
{
    enter(1);
    // User 1 marks itself ready before user 2 enters, so user 2 can learn of it only from the
    // messages sent on its own entry.
    ready(1);
    enter(2);
    struct Case {
        const char* what;
        std::int32_t to;
        std::size_t message; // which of its "privateRoomJoined"
        const char* name;
        int avatar, playerId;
        bool readyShown;
    };
    // Each user hears of itself first. User 1 then hears of user 2 as its second message, and user
    // 2 hears of the seated user 1 as its second, the one case here that carries a ready mark.
    const Case cases[] = {
        {"the owner sees itself", 1, 0, "Friend 1", 1, 0, false},
        {"the owner sees the newcomer", 1, 1, "Friend 2", 2, 1, false},
        {"the newcomer sees itself", 2, 0, "Friend 2", 2, 1, false},
        {"the newcomer sees the ready owner", 2, 1, "Friend 1", 1, 0, true},
    };
    for (const Case& each : cases) {
        const auto joined = sent(each.to, "privateRoomJoined");
        // Stops before the index below could run past the end when fewer messages came than the
        // case needs.
        ASSERT_GT(joined.size(), each.message) << each.what;
        const ParamObject& message = joined[each.message];
        EXPECT_EQ(message.GetBool("gameAlreadyStarted"), false) << each.what;
        EXPECT_EQ(message.GetUtfString("enteredPlayerUsername"), each.name) << each.what;
        EXPECT_EQ(message.GetInt("enterPlayerAvatarId"), each.avatar) << each.what;
        EXPECT_EQ(message.GetInt("playerId"), each.playerId) << each.what;
        EXPECT_EQ(message.GetUtfString("roomOwner"), "user1") << each.what << ": the owner's login name";
        EXPECT_EQ(message.GetBool("alreadyReadyPlayerExists"), each.readyShown) << each.what;
        // The ready player's id is compared just where the flag is set; the other cases make no
        // claim about that field.
        if (each.readyShown) {
            EXPECT_EQ(message.GetInt("alreadyReadyPlayerId"), each.playerId) << each.what;
        }
    }
    const auto announced = sent(2, "privatePlayerReady");
    EXPECT_TRUE(announced.empty()) << "the newcomer learnt of the ready owner from its seat";
    ASSERT_EQ(sent(1, "privatePlayerReady").size(), 1U);
    EXPECT_EQ(sent(1, "privatePlayerReady")[0].GetUtfString("readyUserName"), "Friend 1");
    EXPECT_EQ(sent(1, "privatePlayerReady")[0].GetInt("readyPlayerId"), 0);
}

TEST_F(PrivateRoom, OnlyTheOwnerStartsAndOnlyWhenEveryPresentPlayerIsReady)
{
    enter(1);
    enter(2);
    ready(1);
    room.request(2, "privateRoomReady");
    EXPECT_TRUE(sent(2, "privateRoomReady").empty()) << "not the owner: nothing happens";
    // User 1 owns the room and is ready, but user 2 is not, so the answer is a refusal.
    room.request(1, "privateRoomReady");
    ASSERT_EQ(sent(1, "privateRoomReady").size(), 1U);
    EXPECT_EQ(sent(1, "privateRoomReady")[0].GetBool("allPlayersAreReady"), false);
    EXPECT_TRUE(sent(2, "privateRoomReady").empty()) << "the refusal goes to the owner alone";

    ready(2);
    // User 2 was present for both marks: index 0 is user 1's and index 1 its own, with player id
    // 1.
    ASSERT_EQ(sent(2, "privatePlayerReady").size(), 2U);
    EXPECT_EQ(sent(2, "privatePlayerReady")[1].GetInt("readyPlayerId"), 1);
    room.request(1, "privateRoomReady");
    for (std::int32_t id : {1, 2}) {
        // User 1 holds the earlier refusal as well as the acceptance, so the last message is the
        // one to read.
        ASSERT_FALSE(sent(id, "privateRoomReady").empty());
        EXPECT_EQ(sent(id, "privateRoomReady").back().GetBool("allPlayersAreReady"), true);
    }
    EXPECT_TRUE(sent(1, "matchready").empty()) << "the match waits for the tables";
}

// Two friends ready and started by the owner; the owner's table is ready.
class StartedPrivateRoom : public PrivateRoom {
protected:
    // The order matters: both must be ready before the owner's start is accepted, and the tables
    // report only after that. User 2's table has not sent "ready", so each test begins with the
    // match still waiting for it.
    void SetUp() override
    {
        enter(1);
        enter(2);
        ready(1);
        ready(2);
        room.request(1, "privateRoomReady");
        room.request(1, "ready");
    }
    // Looks at the start from user 1's side and asks for exactly one "matchready", so a match
    // started twice fails too. With two friends seated, p0 and p1 are people and p3 is a computer
    // player.
    void expectMatchStarted()
    {
        ASSERT_EQ(sent(1, "matchready").size(), 1U);
        const ParamObject ready = sent(1, "matchready")[0];
        EXPECT_EQ(ready.GetParamObject("p0")->GetBool("bot"), false);
        EXPECT_EQ(ready.GetParamObject("p1")->GetUtfString("name"), "Friend 2");
        EXPECT_EQ(ready.GetParamObject("p3")->GetBool("bot"), true);
        EXPECT_EQ(sent(1, "mycards").size(), 1U);
    }
};

TEST_F(StartedPrivateRoom, EachTableHearsAMatchNamingItsOwnSeat)
{
    // The "match" naming a table's own display name gives it its player id.
    ASSERT_EQ(sent(1, "match").size(), 1U);
    const ParamObject progress = sent(1, "match")[0];
    EXPECT_EQ(progress.GetUtfString("mainPlayerName"), "Friend 1");
    EXPECT_EQ(progress.GetInt("playerIndex"), 0);
    EXPECT_EQ(progress.GetInt("count"), 4);
    EXPECT_EQ(progress.GetUtfString("p1name"), "Friend 2");
    EXPECT_EQ(progress.GetUtfString("p2name"), "Maya") << "computer players fill the empty seats";
    EXPECT_TRUE(sent(2, "matchready").empty()) << "the second table is awaited";
    room.request(2, "ready");
    EXPECT_EQ(sent(2, "match").back().GetUtfString("mainPlayerName"), "Friend 2");
    // User 2 has seat 2 in the room, hence index 1 here.
    EXPECT_EQ(sent(2, "match").back().GetInt("playerIndex"), 1);
    EXPECT_EQ(sent(2, "matchready").size(), 1U);
    expectMatchStarted();
}

TEST_F(StartedPrivateRoom, ATableThatNeverComesIsWaitedForAWhile)
{
    // The room's clock moves only when told to, so the limit can be tested to the millisecond:
    // nothing at tableWait - 1ms, the start at tableWait.
    room.advance(settings.tableWait - 1ms);
    EXPECT_TRUE(sent(2, "matchready").empty());
    room.advance(1ms);
    EXPECT_EQ(sent(2, "matchready").size(), 1U);
    expectMatchStarted();
}

TEST_F(StartedPrivateRoom, ATableThatLeavesIsNoLongerWaitedFor)
{
    // The clock is not moved here, so the leaving itself must start the match. The shared check
    // still expects p1 to be called "Friend 2" after that player has gone.
    room.leave(2);
    expectMatchStarted();
}

TEST_F(PrivateRoom, ALateJoinerHearsTheGameHasStartedAndTakesNoSeat)
{
    enter(1);
    ready(1);
    // The owner is alone, so its own ready mark is enough, and its table is the only one to wait
    // for.
    room.request(1, "privateRoomReady");
    room.request(1, "ready");
    ASSERT_EQ(sent(1, "matchready").size(), 1U);
    enter(7);
    ASSERT_EQ(sent(7, "privateRoomJoined").size(), 1U);
    EXPECT_EQ(sent(7, "privateRoomJoined")[0].GetBool("gameAlreadyStarted"), true);
    EXPECT_TRUE(sent(7, "mycards").empty());
    room.leave(1);
    // The same login name returns under a new user id, 11, and gets seat 1 back.
    EXPECT_EQ(room.join(11, "user1"), 1) << "the late joiner never took the owner's held seat";
}

TEST_F(PrivateRoom, WhenTheOwnerLeavesTheNextSeatedPlayerOwnsTheRoom)
{
    enter(1);
    enter(2);
    enter(3);
    // User 1 held player id 0; of the two who remain, user 2 sits next and becomes the owner.
    room.leave(1);
    for (std::int32_t id : {2, 3}) {
        ASSERT_EQ(sent(id, "privatePlayerLeft").size(), 1U);
        const ParamObject left = sent(id, "privatePlayerLeft")[0];
        EXPECT_EQ(left.GetUtfString("leftPlayerName"), "Friend 1");
        EXPECT_EQ(left.GetUtfString("leftPlayerLoginName"), "user1");
        EXPECT_EQ(left.GetInt("leftPlayerIndex"), 0);
        EXPECT_EQ(left.GetBool("roomOwnerLeft"), true);
        EXPECT_EQ(left.GetUtfString("changedOwner"), "user2");
        EXPECT_EQ(left.GetBool("gameStarted"), false);
    }
    room.leave(3);
    // User 2 has now heard of two departures, so the last message is the one about user 3. It
    // still names the owner, though the owner did not change.
    const ParamObject left = sent(2, "privatePlayerLeft").back();
    EXPECT_EQ(left.GetBool("roomOwnerLeft"), false);
    EXPECT_EQ(left.GetUtfString("changedOwner"), "user2");
    // User 2 is the only one left, so its own mark makes every present player ready.
    ready(2);
    room.request(2, "privateRoomReady");
    EXPECT_EQ(sent(2, "privateRoomReady").back().GetBool("allPlayersAreReady"), true) << "the new owner starts the match";
}

} // namespace
} // namespace callbreaktest
