/*
 * Checks that a list of command-line arguments turns either into a full set of simulator options
 * or into an error whose message names the problem. The result is a variant, so each test first
 * asserts which of the two it holds.
 */
#include "SimOptions.h"

#include <gtest/gtest.h>

namespace Callbreak {
namespace {

TEST(SimOptions, Defaults)
{
    auto parsed = parseSimOptions({});
    ASSERT_TRUE(std::holds_alternative<SimOptions>(parsed));
    const auto& options = std::get<SimOptions>(parsed);
    EXPECT_EQ(options.matches, 1);
    EXPECT_FALSE(options.seed);
    EXPECT_EQ(options.frameSeconds, 0.5f);
    EXPECT_TRUE(options.logPath.empty());
    EXPECT_FALSE(options.quiet);
    EXPECT_FALSE(options.smartSeats) << "solo matches through the host";
}

TEST(SimOptions, ReadsEveryOption)
{
    // The seed is 2^64 - 1, the largest unsigned 64-bit number, which a signed parser could not
    // hold.
    auto parsed = parseSimOptions({"--matches", "2000", "--seed", "18446744073709551615", "--log", "m.log", "--frame", "0.016", "--quiet", "--smart-seats", "0"});
    ASSERT_TRUE(std::holds_alternative<SimOptions>(parsed));
    const auto& options = std::get<SimOptions>(parsed);
    EXPECT_EQ(options.matches, 2000);
    EXPECT_EQ(options.seed, 18446744073709551615ULL);
    EXPECT_EQ(options.logPath, "m.log");
    EXPECT_EQ(options.frameSeconds, 0.016f);
    EXPECT_TRUE(options.quiet);
    // Zero smart seats is a choice that was made, unlike the empty value in the defaults.
    EXPECT_EQ(options.smartSeats, 0);
}

TEST(SimOptions, RefusesBadInputWithAClearMessage)
{
    struct Case {
        std::vector<std::string> arguments;
        const char* messagePart;
    };
    // Both ends of the frame range are refused themselves, 0 as well as 1. NaN needs its own case
    // because every ordered comparison with it is false.
    const Case cases[] = {
        {{"--frame", "1"}, "under 1 second"},
        {{"--frame", "1.5"}, "under 1 second"},
        {{"--frame", "0"}, "above 0"},
        {{"--frame", "-0.1"}, "above 0"},
        {{"--frame", "fast"}, "number of seconds"},
        {{"--frame", "nan"}, "number of seconds"},
        {{"--matches", "0"}, "at least 1"},
        {{"--matches", "12x"}, "whole number"},
        {{"--seed", "-1"}, "whole number"},
        {{"--matches"}, "needs a value"},
        {{"--log", ""}, "file name"},
        {{"--turbo"}, "unknown option"},
        {{"--smart-seats", "5"}, "from 0 to 4"},
        {{"--smart-seats", "-1"}, "from 0 to 4"},
        {{"--smart-seats", "two"}, "from 0 to 4"},
    };
    for (const Case& c : cases) {
        auto parsed = parseSimOptions(c.arguments);
        // std::get below throws on the wrong alternative, so the test stops here.
        ASSERT_TRUE(std::holds_alternative<OptionsError>(parsed)) << c.arguments.front();
        EXPECT_NE(std::get<OptionsError>(parsed).message.find(c.messagePart), std::string::npos) << std::get<OptionsError>(parsed).message;
    }
}

} // namespace
} // namespace Callbreak
