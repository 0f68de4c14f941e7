// The bucket per key: a burst at once, then one use every few seconds.
#include "backend/RateLimiter.h"

#include <gtest/gtest.h>

namespace backendserver {
namespace {

TEST(RateLimiter, ABurstAtOnceThenOneEachIntervalPerKey)
{
    RateLimiter limiter(RateLimit::perMinute(3));
    const std::int64_t start = 1'800'000'000;
    struct Step {
        const char* key;
        std::int64_t at;
        std::int64_t wait;
    };
    const Step steps[] = {
        {"a", 0, 0},   {"a", 0, 0},   {"a", 0, 0},
        {"a", 0, 20},  // the fourth at once waits for one to come back
        {"b", 0, 0},   // another key has a bucket of its own
        {"a", 19, 1},  {"a", 20, 0}, {"a", 20, 20},
        {"a", 200, 0}, {"a", 200, 0}, {"a", 200, 0}, {"a", 200, 20}, // full again, and no fuller
    };
    for (const Step& step : steps)
        EXPECT_EQ(limiter.take(step.key, start + step.at), step.wait) << step.key << " at +" << step.at;
}

TEST(RateLimiter, ZeroIsNoLimit)
{
    RateLimiter limiter(RateLimit::perMinute(0));
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(limiter.take("a", 0), 0);
}

} // namespace
} // namespace backendserver
