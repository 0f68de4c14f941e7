// The profile record: stored form, partial read, level table, guest name and
// the PreviousDate encoding.
#include "account/User.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Random.h"

namespace Callbreak {
namespace {

// Sets all thirteen fields. Apart from level, each differs from a new record's value, so a field
// lost in storing or reading shows up in a comparison.
User filledUser()
{
    User user;
    user.userId = "u-17";
    user.name = "Asha";
    user.xp = -40;
    user.level = 1;
    user.gamesPlayed = 12;
    user.chips = 9750;
    user.chipsEarned = 2000;
    user.totalWins = 5;
    user.avatarId = 3;
    user.avatarUrl = "https://photos.example/a.png";
    user.PreviousDate = "-8584036426704775808";
    user.isClaimed = 1;
    user.CurrentDay = 6;
    return user;
}

TEST(User, StoredFormHasTheThirteenKeysInDeclarationOrder)
{
    std::vector<std::string> keys;
    // Kept in a variable because items() only refers to the object it walks; before C++23 a
    // temporary in the loop header would be destroyed too early.
    const auto stored = User{}.toJson();
    for (const auto& [key, value] : stored.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"userId", "name", "xp", "level", "gamesPlayed", "chips",
                                              "chipsEarned", "totalWins", "avatarId", "avatarUrl",
                                              "PreviousDate", "isClaimed", "CurrentDay"}));
}

// Compares the exact text: no spaces, empty text as "" and not null, and level starting at 1 while
// the other numbers start at 0.
TEST(User, NewRecordWritesEmptyTextAsEmptyStrings)
{
    EXPECT_EQ(User{}.toJsonText(),
              R"({"userId":"","name":"","xp":0,"level":1,"gamesPlayed":0,"chips":0,"chipsEarned":0,)"
              R"("totalWins":0,"avatarId":0,"avatarUrl":"","PreviousDate":"","isClaimed":0,"CurrentDay":0})");
}

TEST(User, SavedAndLoadedAgainIsIdentical)
{
    // Starts from a default record, so values that differ from the defaults can only have come
    // from the text.
    User loaded;
    ASSERT_TRUE(loaded.readFromText(filledUser().toJsonText()));
    EXPECT_EQ(loaded, filledUser());
}

TEST(User, PartialReadKeepsAbsentFields)
{
    User user = filledUser();
    ASSERT_TRUE(user.readFromText(R"({"userId":"u-99","name":"Bo","chips":5})"));
    User expected = filledUser();
    expected.userId = "u-99";
    expected.name = "Bo";
    expected.chips = 5;
    EXPECT_EQ(user, expected);
}

// A bad value costs only its own field, and the read still succeeds. 4294967296 is 2^32, which
// would turn into 0 if cut down to 32 bits.
TEST(User, ValuesOfTheWrongTypeAreSkipped)
{
    User user = filledUser();
    ASSERT_TRUE(user.readFromText(R"({"xp":"many","name":7,"chips":4294967296,"level":2.5,"avatarUrl":null})"));
    EXPECT_EQ(user, filledUser());
}

// The first two texts are not JSON at all; the others are valid JSON but no object. Each is
// refused as a whole, with the record untouched.
TEST(User, TextThatIsNotAnObjectChangesNothing)
{
    for (const char* text : {"", "{", "[1,2]", "null", "\"Users\"", "42"}) {
        User user = filledUser();
        EXPECT_FALSE(user.readFromText(text)) << text;
        EXPECT_EQ(user, filledUser()) << text;
    }
}

TEST(User, LevelTableBorders)
{
    struct Case {
        int xp;
        int level;
    };
    // Takes the last xp below each border and the first one on it, such as 99 and 100. The
    // smallest int is written as a subtraction because 2147483648 does not fit an int literal.
    const Case cases[] = {{-2147483647 - 1, 1}, {-1, 1}, {0, 1}, {99, 1}, {100, 2}, {499, 2},
                          {500, 3}, {999, 3}, {1000, 4}, {2999, 4}, {3000, 5}, {4999, 5},
                          {5000, 6}, {9999, 6}, {10000, 7}, {2147483647, 7}};
    for (const auto& c : cases) {
        User user;
        user.xp = c.xp;
        // No xp gives level 0, so CheckLevel has to write the level even where the answer is 1.
        user.level = 0;
        user.CheckLevel();
        EXPECT_EQ(user.level, c.level) << "xp " << c.xp;
    }
}

// Four to six digits without a leading zero means 1000 to 999999. The fixed seed makes the 2000
// draws the same on each run.
TEST(User, GuestNameHasFourToSixDigitsWithoutLeadingZero)
{
    base::Random random(7);
    for (int i = 0; i < 2000; ++i) {
        std::string name = makeGuestName(random);
        ASSERT_EQ(name.substr(0, 2), "G-");
        std::string digits = name.substr(2);
        ASSERT_GE(digits.size(), 4u) << name;
        ASSERT_LE(digits.size(), 6u) << name;
        ASSERT_NE(digits[0], '0') << name;
        int number = std::stoi(digits);
        ASSERT_GE(number, 1000);
        ASSERT_LT(number, 1000000);
    }
}

// Moves a count of 100-nanosecond ticks from year one to the 1970 epoch; the constant is the
// distance between the two.
TickTime utcTicks(std::int64_t ticksSinceYearOne)
{
    return TickTime{TickDuration{ticksSinceYearOne - 621'355'968'000'000'000}};
}

TEST(PreviousDate, EncodesHandComputedValues)
{
    struct Case {
        std::int64_t ticksSinceYearOne;
        std::int64_t encoded;
    };
    // The encoded value is the tick count minus 2^63, which makes it negative. A time before year
    // one first has 2^62 added: -36000000000 becomes 4611685982427387904, and subtracting 2^63
    // gives the third value.
    const Case cases[] = {
        // 2026-12-22 18:30:15 UTC
        {639'335'610'150'000'000, -8'584'036'426'704'775'808},
        // 1970-01-01 00:00:00 UTC
        {621'355'968'000'000'000, -8'602'016'068'854'775'808},
        // One hour before 0001-01-01 UTC: wraps by 2^62.
        {-36'000'000'000, -4'611'686'054'427'387'904},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(encodePreviousDate(utcTicks(c.ticksSinceYearOne)), c.encoded);
        EXPECT_LT(c.encoded, 0);
        EXPECT_EQ(decodePreviousDate(c.encoded), utcTicks(c.ticksSinceYearOne));
    }
}

TEST(PreviousDate, TextRoundTripAndRejects)
{
    // Cut to whole ticks first, since the text holds nothing finer and the comparison is exact.
    TickTime now = std::chrono::time_point_cast<TickDuration>(std::chrono::system_clock::now());
    EXPECT_EQ(parsePreviousDate(previousDateText(now)), now);
    // An empty text is what a new record holds, so it must read as no date. The others have
    // letters, trailing or leading characters, or a number beyond 64 bits.
    for (const char* bad : {"", "abc", "12x", " 12", "99999999999999999999"})
        EXPECT_FALSE(parsePreviousDate(bad).has_value()) << bad;
}

} // namespace
} // namespace Callbreak
