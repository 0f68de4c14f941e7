// The live leaderboard: the current top of "Users" by xp, kept in memory and
// refreshed after every profile write that can change it, with waiters that
// wake when it does.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "storage/Store.h"

namespace backendserver {

// The size of the live result; queries with a smaller limit see its end.
inline constexpr int liveLimit = 10;

// A leaderboard answer: children in ascending order of xp, each as
// {"key": uid, "value": {"name", "xp", "avatarId"}} (only those keys, and
// only those the profile has). Other players' profiles show nothing else.
nlohmann::json leaderboardAnswer(const std::vector<storage::ProfileEntry>& entries);

class LeaderboardFeed {
public:
    explicit LeaderboardFeed(storage::Store& profiles) : store(profiles) {}

    // Reads the current top from storage. False when storage fails.
    bool load();

    // Call after `uid`'s profile was stored with sort key `xp`. Refreshes
    // the top from storage when the write can change it (the player is in
    // it, would enter it, or it is not full); waiters wake when the answer
    // differs from the last one.
    void profileWritten(const std::string& uid, std::optional<std::int64_t> xp);

    struct Snapshot {
        std::uint64_t version = 0;
        nlohmann::json answer; // the last `liveLimit` children
    };
    Snapshot current() const;

    // The snapshot newer than `seenVersion`; waits up to `timeout` for it.
    // nullopt on time-out or after `shutdown`.
    std::optional<Snapshot> waitNewer(std::uint64_t seenVersion, std::chrono::milliseconds timeout) const;

    // Wakes every waiter for good; used when the service stops.
    void shutdown();
    bool isShutDown() const;

private:
    bool refreshLocked();

    storage::Store& store;
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    bool stopping = false;
    std::uint64_t version = 0;
    nlohmann::json answer = nlohmann::json::array();
    // uid and sort key of each child, for deciding whether a write matters.
    std::vector<std::pair<std::string, std::optional<std::int64_t>>> members;
};

} // namespace backendserver
