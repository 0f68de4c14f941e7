/*
 * Checks how results of several matches are added up by seat, using hand-made totals, and then
 * plays real seated matches with every number of smart seats from 0 to 4. The logs of those
 * matches are counted by line, and equal deck seeds must give equal totals.
 */
#include "SeatedMatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace Callbreak {
namespace {

SeatedMatchResult finalTotals(std::array<float, 4> totals, float roundScore)
{
    SeatedMatchResult result;
    result.finished = true;
    result.totals = totals;
    for (auto& round : result.roundScores)
        round.fill(roundScore);
    return result;
}

TEST(SeatTally, SplitsAJointWinAndAveragesEveryRound)
{
    SeatTally tally;
    // Seats 0 and 2 tie at 10.1 and share the win, half each, which is 0.25 over two matches. Seat
    // 3 wins the second match alone, 1 of 2.
    tally.add(finalTotals({10.1f, 3.0f, 10.1f, -2.0f}, 2.0f));
    tally.add(finalTotals({1.0f, 3.0f, 2.0f, 4.0f}, 1.0f));
    EXPECT_EQ(tally.matches(), 2);
    EXPECT_DOUBLE_EQ(tally.winShare(0), 0.25) << "half of the first match";
    EXPECT_DOUBLE_EQ(tally.winShare(2), 0.25);
    EXPECT_DOUBLE_EQ(tally.winShare(3), 0.5);
    EXPECT_DOUBLE_EQ(tally.winShare(1), 0.0);
    EXPECT_DOUBLE_EQ(tally.meanRoundScore(1), 1.5);
}

TEST(SeatedMatches, SmartSeatsComeFirstAndEveryMatchIsLogged)
{
    for (int smart = 0; smart <= 4; ++smart) {
        std::ostringstream out;
        MatchLog log(out);
        SeatedMatches matches(smart, DeckSeeds(static_cast<std::uint64_t>(smart) + 40));
        for (int seat = 0; seat < 4; ++seat)
            EXPECT_EQ(matches.isSmart(seat), seat < smart);
        EXPECT_EQ(matches.names()[0], smart > 0 ? "Smart 1" : "Bot 1");
        for (int m = 0; m < 20; ++m)
            ASSERT_TRUE(matches.play(&log).finished);

        const std::string text = out.str();
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 20 * 357) << "every line of 20 matches";
        EXPECT_EQ(text.find(R"("kind":"smart")") != std::string::npos, smart > 0) << smart;
    }
}

TEST(SeatedMatches, SameSeedsSameMatches)
{
    // Each side needs its own DeckSeeds, started alike, so that match m is compared with match m.
    SeatedMatches first(2, DeckSeeds(9)), second(2, DeckSeeds(9));
    for (int m = 0; m < 5; ++m)
        EXPECT_EQ(first.play(nullptr).totals, second.play(nullptr).totals);
}

} // namespace
} // namespace Callbreak
