// Top-of-leaderboard cache and its change notifications.
#include "backend/LeaderboardFeed.h"

#include <algorithm>

#include "base/Log.h"

namespace backendserver {

nlohmann::json leaderboardAnswer(const std::vector<storage::ProfileEntry>& entries)
{
    nlohmann::json children = nlohmann::json::array();
    for (const auto& entry : entries) {
        auto document = nlohmann::json::parse(entry.document, nullptr, false);
        nlohmann::json visible = nlohmann::json::object();
        if (document.is_object()) {
            for (const char* key : {"name", "xp", "avatarId"}) {
                auto found = document.find(key);
                if (found != document.end())
                    visible[key] = *found;
            }
        }
        children.push_back({{"key", entry.uid}, {"value", std::move(visible)}});
    }
    return children;
}

bool LeaderboardFeed::load()
{
    std::lock_guard lock(mutex);
    return refreshLocked();
}

bool LeaderboardFeed::refreshLocked()
{
    auto top = store.topByXp(liveLimit);
    if (!top.ok()) {
        base::Log::write("leaderboard: cannot read the top profiles: ", top.status.message);
        return false;
    }
    nlohmann::json fresh = leaderboardAnswer(top.value);
    members.clear();
    for (const auto& child : fresh) {
        const auto& value = child["value"];
        auto xp = value.find("xp");
        members.emplace_back(child["key"].get<std::string>(),
                             xp != value.end() && xp->is_number_integer()
                                 ? std::optional<std::int64_t>(xp->get<std::int64_t>())
                                 : std::nullopt);
    }
    if (fresh != answer) {
        answer = std::move(fresh);
        ++version;
        changed.notify_all();
    }
    return true;
}

void LeaderboardFeed::profileWritten(const std::string& uid, std::optional<std::int64_t> xp)
{
    std::lock_guard lock(mutex);
    bool member = std::any_of(members.begin(), members.end(), [&](const auto& m) { return m.first == uid; });
    // members[0] is the lowest child; a write below it cannot enter a full top.
    bool canEnter = std::ssize(members) < liveLimit || !members.front().second ||
                    (xp && *xp >= *members.front().second);
    if (member || canEnter)
        refreshLocked();
}

LeaderboardFeed::Snapshot LeaderboardFeed::current() const
{
    std::lock_guard lock(mutex);
    return Snapshot{version, answer};
}

std::optional<LeaderboardFeed::Snapshot> LeaderboardFeed::waitNewer(std::uint64_t seenVersion,
                                                                    std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(mutex);
    bool newer = changed.wait_for(lock, timeout, [&] { return stopping || version > seenVersion; });
    if (!newer || stopping)
        return std::nullopt;
    return Snapshot{version, answer};
}

void LeaderboardFeed::shutdown()
{
    std::lock_guard lock(mutex);
    stopping = true;
    changed.notify_all();
}

bool LeaderboardFeed::isShutDown() const
{
    std::lock_guard lock(mutex);
    return stopping;
}

} // namespace backendserver
