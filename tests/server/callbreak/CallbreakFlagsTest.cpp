// callbreak-server's flags for its Callbreak rooms: values taken, the
// others passed on in order, and bad values refused with the flag named.
#include "server/callbreak/CallbreakFlags.h"

#include <gtest/gtest.h>

namespace callbreaktest {
namespace {

using namespace std::chrono_literals;
using callbreakroom::parseCallbreakFlags;

// The two flags that are not the room's stand at the ends of the list, so rest must keep both,
// each with its value, in their old order.
TEST(CallbreakFlags, TakeTheirValuesAndPassTheRestOnInOrder)
{
    const auto parsed = parseCallbreakFlags({"--port", "9", "--fill-wait", "2.5", "--computer-think", "0", "--computer-names", "Ana,,Bo",
                                             "--match-log-dir", "/tmp/logs", "--table-wait", "3", "--zone", "Z"});
    EXPECT_EQ(parsed.error, "");
    // Times are given in seconds and may have a fraction: 2.5 becomes 2500 ms, and 0 is taken as
    // no wait.
    EXPECT_EQ(parsed.settings.fillWait, 2500ms);
    EXPECT_EQ(parsed.settings.computerThink, 0ms);
    EXPECT_EQ(parsed.settings.tableWait, 3000ms);
    EXPECT_EQ(parsed.settings.turnDeadline, 7500ms) << "a default stays";
    EXPECT_EQ(parsed.settings.computerNames, (std::vector<std::string>{"Ana", "Bo"}));
    EXPECT_EQ(parsed.settings.matchLogDir, "/tmp/logs");
    EXPECT_EQ(parsed.rest, (std::vector<std::string>{"--port", "9", "--zone", "Z"}));
}

TEST(CallbreakFlags, BadValuesAreRefusedWithTheFlagNamed)
{
    // The first entry of each case is its flag. The last two cases have no usable value: one flag
    // ends the list, the other names only empty entries.
    const std::vector<std::vector<std::string_view>> cases{
        {"--bid-deadline", "nan"}, {"--turn-deadline", "inf"}, {"--trick-pause", "-1"}, {"--round-pause", "1e300"},
        {"--close-after", "86401"}, {"--fill-wait", "8s"},     {"--fill-wait"},         {"--computer-names", ",,"},
    };
    for (const auto& arguments : cases) {
        const auto parsed = parseCallbreakFlags(arguments);
        // An empty error cannot contain the flag, so a bad value that is taken fails here too.
        EXPECT_NE(parsed.error.find(arguments.front()), std::string::npos) << arguments.front() << ": " << parsed.error;
    }
}

} // namespace
} // namespace callbreaktest
