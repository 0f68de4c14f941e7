/*
 * Pins down the ranges and the repeatability of the random source. Whole-number ranges leave out
 * the top while float ranges may reach it, so callers cannot treat the two alike. Equal seeds give
 * equal sequences, for separate generators and for the shared one.
 */
#include "base/Random.h"

#include <gtest/gtest.h>

#include <array>
#include <set>

namespace {

TEST(Random, IntegerRangeExcludesTheTop)
{
    base::Random random(7);
    std::set<int> seen;
    for (int i = 0; i < 10000; ++i) {
        int value = random.Range(0, 6);
        ASSERT_GE(value, 0);
        ASSERT_LT(value, 6);
        seen.insert(value);
    }
    // With 10000 draws, each of the six values 0 to 5 is all but certain to turn up.
    EXPECT_EQ(seen.size(), 6U);
}

TEST(Random, IntegerRangeWithNoRoomGivesTheBottom)
{
    base::Random random(7);
    EXPECT_EQ(random.Range(3, 3), 3);
    // A top below the bottom is treated like an empty range and gives the bottom, 5.
    EXPECT_EQ(random.Range(5, 1), 5);
}

TEST(Random, IntegerRangeCoversNegativeAndFullWidthSpans)
{
    base::Random random(11);
    for (int i = 0; i < 1000; ++i) {
        int value = random.Range(-3, 2);
        ASSERT_GE(value, -3);
        ASSERT_LT(value, 2);
    }
    // The span is 4294967295, more than an int can hold, so the width cannot be worked out in
    // plain int.
    int wide = random.Range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    EXPECT_LT(wide, std::numeric_limits<int>::max());
}

TEST(Random, FloatRangeIncludesBothEnds)
{
    base::Random random(3);
    for (int i = 0; i < 10000; ++i) {
        float value = random.Range(0.25f, 0.75f);
        ASSERT_GE(value, 0.25f);
        ASSERT_LE(value, 0.75f);
    }
    EXPECT_EQ(random.Range(2.0f, 2.0f), 2.0f);
}

TEST(Random, SameSeedSameSequence)
{
    base::Random first(42), second(42), other(43);
    std::array<int, 32> a{}, b{}, c{};
    for (std::size_t i = 0; i < a.size(); ++i) {
        a[i] = first.Range(0, 1000);
        b[i] = second.Range(0, 1000);
        c[i] = other.Range(0, 1000);
    }
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST(Random, SeedingTheSharedSourceReplaysIt)
{
    base::Random::seedShared(99);
    int first = base::Random::shared().Range(0, 1 << 30);
    base::Random::seedShared(99);
    EXPECT_EQ(base::Random::shared().Range(0, 1 << 30), first);
}

TEST(Random, ClockSeedsDifferBetweenCalls)
{
    // Holds even for calls so close together that the clock may not have moved.
    EXPECT_NE(base::Random::clockSeed(), base::Random::clockSeed());
}

} // namespace
