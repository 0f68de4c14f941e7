// The bucket of each key, kept as the time it is full again.
#include "backend/RateLimiter.h"

#include <algorithm>
#include <cmath>

namespace backendserver {

std::int64_t RateLimiter::take(const std::string& key, std::int64_t now)
{
    if (limit.burst == 0)
        return 0;
    const double time = static_cast<double>(now);
    // A bucket is empty when it is full again more than `window` from now.
    const double window = limit.secondsEach * limit.burst;
    std::lock_guard lock(mutex);
    if (fullAt.size() >= sizeAtSweep + sweepEvery) {
        std::erase_if(fullAt, [&](const auto& entry) { return entry.second <= time; });
        sizeAtSweep = fullAt.size();
    }
    double& full = fullAt.try_emplace(key, time).first->second;
    const double after = std::max(full, time) + limit.secondsEach;
    if (after - time > window)
        return static_cast<std::int64_t>(std::ceil(after - window - time));
    full = after;
    return 0;
}

} // namespace backendserver
