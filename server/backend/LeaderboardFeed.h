// The live leaderboard: the current top of "Users" by xp, kept in memory and
// refreshed after every profile write that can change it, whether made
// through this process or (on a shared database) another one; a listener
// hears of every change.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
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

class LeaderboardFeed final : private storage::ProfileWriteListener {
public:
    explicit LeaderboardFeed(storage::Store& profiles) : store(profiles) {}
    ~LeaderboardFeed() override;

    // Reads the current top from storage and starts hearing of other
    // processes' writes where the database is shared. False when storage
    // fails.
    bool start();

    // Call after `uid`'s profile was stored with sort key `xp`. Refreshes
    // the top from storage when the write can change it (the player is in
    // it, would enter it, or it is not full). Writes that come while a
    // refresh runs share the next one.
    void profileWritten(const std::string& uid, std::optional<std::int64_t> xp);

    struct Snapshot {
        std::uint64_t version = 0;
        nlohmann::json answer; // the last `liveLimit` children
    };
    // Never null.
    std::shared_ptr<const Snapshot> current() const;

    // Called with each new snapshot, on the thread that refreshed, one call
    // at a time and in version order. An empty function stops the calls;
    // once that returns, none is under way.
    void setListener(std::function<void(std::shared_ptr<const Snapshot>)> listener);

private:
    void profilesWritten(const std::vector<storage::WrittenProfile>& writes) override;
    void writesMayHaveBeenMissed() override;
    // Under `mutex`.
    bool mayChangeTop(const std::string& uid, std::optional<std::int64_t> xp) const;
    // Asks for a refresh, running it here unless another thread is at it.
    void refresh();

    storage::Store& store;
    mutable std::mutex mutex;
    std::shared_ptr<const Snapshot> snapshot = std::make_shared<Snapshot>(Snapshot{0, nlohmann::json::array()});
    // uid and sort key of each child, for deciding whether a write matters.
    std::vector<std::pair<std::string, std::optional<std::int64_t>>> members;
    bool refreshing = false;
    bool refreshWanted = false;

    std::mutex listenerMutex;
    std::function<void(std::shared_ptr<const Snapshot>)> listener;
    // Last, so that it stops before what it calls goes.
    std::unique_ptr<storage::ProfileWatch> watch;
};

} // namespace backendserver
