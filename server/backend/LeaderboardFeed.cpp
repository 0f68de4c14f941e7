// Top-of-leaderboard cache and its change notifications.
#include "backend/LeaderboardFeed.h"

#include <algorithm>

#include "base/Log.h"

namespace backendserver {
namespace {

std::vector<std::pair<std::string, std::optional<std::int64_t>>> membersOf(const nlohmann::json& answer)
{
    std::vector<std::pair<std::string, std::optional<std::int64_t>>> members;
    for (const auto& child : answer) {
        const auto& value = child["value"];
        auto xp = value.find("xp");
        members.emplace_back(child["key"].get<std::string>(),
                             xp != value.end() && xp->is_number_integer()
                                 ? std::optional<std::int64_t>(xp->get<std::int64_t>())
                                 : std::nullopt);
    }
    return members;
}

} // namespace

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

LeaderboardFeed::~LeaderboardFeed() { watch.reset(); }

bool LeaderboardFeed::start()
{
    auto top = store.topByXp(liveLimit);
    if (!top.ok()) {
        base::Log::write("leaderboard: cannot read the top profiles: ", top.status.message);
        return false;
    }
    {
        std::lock_guard lock(mutex);
        snapshot = std::make_shared<Snapshot>(Snapshot{1, leaderboardAnswer(top.value)});
        members = membersOf(snapshot->answer);
    }
    watch = store.watchOtherProcesses(*this);
    return true;
}

bool LeaderboardFeed::mayChangeTop(const std::string& uid, std::optional<std::int64_t> xp) const
{
    bool member = std::any_of(members.begin(), members.end(), [&](const auto& m) { return m.first == uid; });
    // members[0] is the lowest child; a write below it cannot enter a full top.
    bool canEnter = std::ssize(members) < liveLimit || !members.front().second ||
                    (xp && *xp >= *members.front().second);
    return member || canEnter;
}

void LeaderboardFeed::profileWritten(const std::string& uid, std::optional<std::int64_t> xp)
{
    {
        std::lock_guard lock(mutex);
        if (!mayChangeTop(uid, xp))
            return;
    }
    refresh();
}

void LeaderboardFeed::profilesWritten(const std::vector<storage::WrittenProfile>& writes)
{
    {
        std::lock_guard lock(mutex);
        if (std::none_of(writes.begin(), writes.end(),
                         [&](const storage::WrittenProfile& write) { return mayChangeTop(write.uid, write.xp); }))
            return;
    }
    refresh();
}

void LeaderboardFeed::writesMayHaveBeenMissed() { refresh(); }

void LeaderboardFeed::refresh()
{
    {
        std::lock_guard lock(mutex);
        refreshWanted = true;
        if (refreshing)
            return; // the running refresh goes round once more
        refreshing = true;
    }
    for (;;) {
        {
            std::lock_guard lock(mutex);
            if (!refreshWanted) {
                refreshing = false;
                return;
            }
            refreshWanted = false;
        }
        auto top = store.topByXp(liveLimit);
        if (!top.ok()) {
            base::Log::write("leaderboard: cannot read the top profiles: ", top.status.message);
            continue;
        }
        nlohmann::json fresh = leaderboardAnswer(top.value);
        std::shared_ptr<const Snapshot> changed;
        {
            std::lock_guard lock(mutex);
            members = membersOf(fresh);
            if (fresh != snapshot->answer) {
                snapshot = std::make_shared<Snapshot>(Snapshot{snapshot->version + 1, std::move(fresh)});
                changed = snapshot;
            }
        }
        if (changed) {
            std::lock_guard lock(listenerMutex);
            if (listener)
                listener(changed);
        }
    }
}

std::shared_ptr<const LeaderboardFeed::Snapshot> LeaderboardFeed::current() const
{
    std::lock_guard lock(mutex);
    return snapshot;
}

void LeaderboardFeed::setListener(std::function<void(std::shared_ptr<const Snapshot>)> chosen)
{
    std::lock_guard lock(listenerMutex);
    listener = std::move(chosen);
}

} // namespace backendserver
