// The test double of a room: its clock moves only when told, and timers run
// at their due times in order.
#include "server/game/ManualRoom.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// On "chain", starts a timer whose callback starts another, to show how due times are counted for
// nested timers.
class Recorder final : public gameserver::RoomExtension {
public:
    explicit Recorder(gameserver::RoomContext& context) : room(context) {}
    void handleRequest(const std::string& command, const gameserver::UserInfo&, const gameserver::ParamObject&) override
    {
        if (command == "chain")
            room.startTimer(10ms, [this] {
                fired.push_back("first");
                room.startTimer(5ms, [this] { fired.push_back("second"); });
            });
    }
    gameserver::RoomContext& room;
    std::vector<std::string> fired;
};

TEST(ManualRoom, TimersRunAtTheirDueTimesInOrderWhenTheClockMoves)
{
    net::protocol::RoomSettings settings;
    settings.name = "r";
    gameserver::ManualRoom room(settings);
    Recorder recorder(room);
    room.attach(recorder);
    ASSERT_EQ(room.join(7, "alice"), 1);
    const auto start = room.now();
    std::vector<int> order;
    room.startTimer(30ms, [&] { order.push_back(30); });
    room.startTimer(20ms, [&] { order.push_back(20); });
    // Due between the other two, so a cancel that failed would show as 25 in the middle of the
    // order.
    auto cancelled = room.startTimer(25ms, [&] { order.push_back(25); });
    room.cancelTimer(cancelled);
    room.request(7, "chain");

    room.advance(9ms);
    EXPECT_TRUE(recorder.fired.empty());
    // The clock goes from 9 to 15 ms. "first" runs at 10 and its 5 ms timer is due at 15, counted
    // from the callback's own due time; counted from the end of the advance it would be due at 20
    // and missed.
    room.advance(6ms);
    EXPECT_EQ(recorder.fired, (std::vector<std::string>{"first", "second"})) << "a timer started by a timer runs in the same advance";
    room.advance(100ms);
    EXPECT_EQ(order, (std::vector<int>{20, 30}));
    // 9 + 6 + 100 ms: running timers on the way adds nothing to the clock.
    EXPECT_EQ(room.now() - start, 115ms);
    EXPECT_EQ(room.pendingTimers(), 0U);
}

TEST(ManualRoom, SeatsUsersAsTheServerWouldAndRecordsWhatIsSent)
{
    net::protocol::RoomSettings settings;
    settings.name = "r";
    settings.maxUsers = 2;
    gameserver::ManualRoom room(settings);
    Recorder recorder(room);
    room.attach(recorder);
    EXPECT_EQ(room.join(1, "a"), 1);
    EXPECT_EQ(room.join(2, "b"), 2);
    std::string why;
    // Both of the two places are taken, so the third join answers an empty result and fills in the
    // reason.
    EXPECT_FALSE(room.join(3, "c", &why));
    EXPECT_EQ(why, "The room is full");
    room.drop(2);
    EXPECT_FALSE(room.isConnected(2));
    room.sendToRoom("hello", {});
    EXPECT_EQ(room.sentTo(1, "hello").size(), 1U);
    EXPECT_TRUE(room.sentTo(2).empty()) << "a dropped user misses what is sent";
    // Frees a place first, so the next refusal comes from the lock and not from a full room.
    room.leave(1);
    room.setLocked(true);
    EXPECT_FALSE(room.join(4, "d", &why));
    EXPECT_EQ(why, "The room is locked");
}

} // namespace
