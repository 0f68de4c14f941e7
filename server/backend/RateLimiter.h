// A limit on how often one key (a client address, an account) may do a
// thing: `burst` times at once, then once every `secondsEach`, as a bucket
// that refills at that rate (the generic cell rate algorithm).
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace backendserver {

struct RateLimit {
    // 0: no limit.
    std::uint32_t burst = 0;
    double secondsEach = 0;

    // `perMinute` at once and then that many a minute; 0 for no limit.
    static RateLimit perMinute(std::uint32_t count) { return RateLimit{count, count ? 60.0 / count : 0}; }
};

class RateLimiter {
public:
    explicit RateLimiter(RateLimit chosen) : limit(chosen) {}

    // Counts one use by `key` at `now` (Unix seconds) and answers 0, or
    // counts nothing and answers the whole seconds until `key` may go on.
    std::int64_t take(const std::string& key, std::int64_t now);

private:
    // Keys whose bucket is full again are forgotten when the map has grown
    // by this many since the last sweep, so it holds only recent keys.
    static constexpr std::size_t sweepEvery = 10'000;

    const RateLimit limit;
    std::mutex mutex;
    // Per key, the time at which its bucket is full again.
    std::unordered_map<std::string, double> fullAt;
    std::size_t sizeAtSweep = 0;
};

} // namespace backendserver
