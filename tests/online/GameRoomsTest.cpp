// The rooms of online play: fees, names, settings, which listed room a quick
// seat takes, and what a typed room code may be.
#include "online/GameRooms.h"

#include <gtest/gtest.h>

namespace Callbreak {
namespace {

TEST(GameRoomsTest, EachTableHasItsFeeAndEveryOtherIdIsFree)
{
    const std::pair<int, int> cases[] = {{0, 250}, {1, 500}, {2, 1000}, {3, 3000}, {4, 0}, {-1, 0}, {100, 0}};
    for (auto [table, fee] : cases)
        EXPECT_EQ(CheckEntryFee(table), fee) << table;
}

TEST(GameRoomsTest, RoomNamesAreTheNumberTheLoginNameCutAndTheTable)
{
    // The login name is cut to ten characters here and to two for a private room, whose table is
    // written as 100. A shorter name is used whole.
    EXPECT_EQ(gameRoomName(57, "AbCdEfGhIjKlMn", 1), "57AbCdEfGhIj_1");
    EXPECT_EQ(gameRoomName(999, "short", 3), "999short_3");
    EXPECT_EQ(privateRoomName(57, "AbCdEf"), "57Ab_100");
    EXPECT_EQ(privateRoomName(1, "A"), "1A_100");
    // The number is drawn at random, so many draws sample the range from 1 to 999 rather than
    // prove it.
    for (int i = 0; i < 2000; ++i) {
        const int number = roomNameNumber();
        ASSERT_GE(number, 1);
        ASSERT_LE(number, 999);
    }
}

TEST(GameRoomsTest, EveryRoomTheGameCreatesIsAFourSeatGameRoomWithTheExtension)
{
    // The name is the one thing passed in; the other settings come from the function itself.
    const net::RoomSettings settings = gameRoomSettings("57AbCdEfGhIj_1");
    EXPECT_EQ(settings.name, "57AbCdEfGhIj_1");
    EXPECT_EQ(settings.group, "games");
    EXPECT_TRUE(settings.isGame);
    EXPECT_FALSE(settings.isHidden);
    EXPECT_TRUE(settings.password.empty());
    EXPECT_EQ(settings.maxUsers, 4);
    EXPECT_EQ(settings.maxSpectators, 0);
    EXPECT_EQ(settings.extensionId, "Callbreak");
    EXPECT_EQ(settings.extensionClass, "com.orvexa.callbreak.CallBreakExtension");
}

TEST(GameRoomsTest, TheTableTypeIsTheIntegerAfterTheFirstUnderscore)
{
    // The number runs from the first underscore to the next one or to the end, so "5a_2_x" gives 2
    // while "5a_1x" gives nothing. A value too large for 32 bits gives nothing as well.
    const std::pair<const char*, std::optional<std::int32_t>> cases[] = {
        {"57abc_1", 1}, {"57abc_100", 100}, {"5a_2_x", 2}, {"5a_", std::nullopt},
        {"5a", std::nullopt}, {"5a_x", std::nullopt}, {"5a_1x", std::nullopt}, {"_0", 0},
        {"5a_99999999999", std::nullopt},
    };
    for (auto [name, type] : cases)
        EXPECT_EQ(roomTableType(name), type) << name;
}

// Makes a game room with four seats and leaves the hidden and password flags at their defaults.
// The callers change what they need.
net::RoomInfo listed(std::int32_t id, std::string name, std::int32_t users)
{
    net::RoomInfo room;
    room.id = id;
    room.name = std::move(name);
    room.isGame = true;
    room.userCount = users;
    room.maxUsers = 4;
    return room;
}

TEST(GameRoomsTest, AQuickSeatTakesOnlyAnOpenPublicGameRoomOfItsTable)
{
    struct Case {
        const char* what;
        net::RoomInfo room;
        bool qualifies;
    };
    // Each of these three rooms differs from a qualifying one in a single flag, so a wrong result
    // points at one rule.
    auto hidden = listed(1, "5a_0", 2);
    hidden.isHidden = true;
    auto locked = listed(1, "5a_0", 2);
    locked.isPasswordProtected = true;
    auto notGame = listed(1, "5a_0", 2);
    notGame.isGame = false;
    // With four seats, rooms with 1 to 3 users are open. An empty room does not qualify, and
    // neither does a full one.
    const Case cases[] = {
        {"open", listed(1, "5a_0", 1), true},
        {"three users", listed(1, "5a_0", 3), true},
        {"empty", listed(1, "5a_0", 0), false},
        {"full", listed(1, "5a_0", 4), false},
        {"hidden", hidden, false},
        {"password", locked, false},
        {"not a game room", notGame, false},
        {"private", listed(1, "5a_100", 1), false},
        {"no type", listed(1, "The Lobby", 1), false},
        {"another table", listed(1, "5a_1", 1), false},
    };
    for (const Case& c : cases) {
        // Both kinds of search must agree on the public table 0; the next test covers where they
        // part.
        EXPECT_EQ(qualifiesForSeat(c.room, 0, RoomSearch::quickMatch), c.qualifies) << c.what;
        EXPECT_EQ(qualifiesForSeat(c.room, 0, RoomSearch::lobby), c.qualifies) << c.what;
    }
}

TEST(GameRoomsTest, OnlyTheLobbySeatsAtAPrivateTable)
{
    // The room matches the wanted table 100 and has free seats, so the kind of search alone
    // decides.
    const net::RoomInfo room = listed(1, "5a_100", 2);
    EXPECT_FALSE(qualifiesForSeat(room, 100, RoomSearch::quickMatch));
    EXPECT_TRUE(qualifiesForSeat(room, 100, RoomSearch::lobby));
}

TEST(GameRoomsTest, TheFirstQualifyingRoomInListOrderIsTaken)
{
    // For table 0, room 1 belongs to another table and room 2 is full, so room 3 is taken ahead of
    // room 4, which is open too.
    const std::vector<net::RoomInfo> rooms{listed(1, "5a_1", 1), listed(2, "5a_0", 4), listed(3, "6b_0", 2),
                                           listed(4, "7c_0", 1)};
    // Guards the dereference that follows.
    ASSERT_TRUE(firstOpenRoom(rooms, 0, RoomSearch::quickMatch));
    EXPECT_EQ(firstOpenRoom(rooms, 0, RoomSearch::quickMatch)->id, 3);
    EXPECT_EQ(firstOpenRoom(rooms, 1, RoomSearch::quickMatch)->id, 1);
    EXPECT_FALSE(firstOpenRoom(rooms, 2, RoomSearch::quickMatch));
}

TEST(GameRoomsTest, ARoomCodeIsADecimal32BitNumberAndNothingElse)
{
    // The whole text must be the number: a leading space, a trailing letter or a hex prefix makes
    // it no code. 2147483647 is the largest accepted and one more gives nothing, while a minus
    // sign is allowed.
    const std::pair<const char*, std::optional<std::int32_t>> cases[] = {
        {"42", 42}, {"2147483647", 2147483647}, {"", std::nullopt}, {"2147483648", std::nullopt},
        {"12a", std::nullopt}, {" 12", std::nullopt}, {"0x1F", std::nullopt}, {"-3", -3},
    };
    for (auto [text, code] : cases)
        EXPECT_EQ(parseRoomCode(text), code) << text;
}

} // namespace
} // namespace Callbreak
