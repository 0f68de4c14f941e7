// Group commit: writers that queue while a group commits share the next
// transaction, and one failing write fails only its own caller.
#include "storage/GroupCommit.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace storage {
namespace {

// A commit that records its groups and holds the first one until released.
class RecordingCommit {
public:
    Status operator()(std::span<const ProfileWrite* const> writes)
    {
        std::unique_lock lock(mutex);
        std::vector<std::string> uids;
        for (const ProfileWrite* write : writes)
            uids.push_back(write->uid);
        groups.push_back(uids);
        changed.notify_all();
        changed.wait(lock, [&] { return released; });
        for (const auto& uid : uids)
            if (uid.starts_with("bad"))
                return Status::failure("refused " + uid);
        return Status::success();
    }
    void waitForGroups(std::size_t count)
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return groups.size() >= count; });
    }
    void release()
    {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }

    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    std::vector<std::vector<std::string>> groups;
};

TEST(GroupCommit, WritersQueuedBehindACommitShareTheNextOneAndABadWriteFailsAlone)
{
    RecordingCommit recorder;
    GroupCommit commits([&](auto writes) { return recorder(writes); });
    std::vector<std::string> uids = {"first", "a", "b", "bad-c", "d", "e"};
    std::vector<Status> results(uids.size());
    std::vector<std::thread> writers;
    writers.emplace_back([&] { results[0] = commits.write(ProfileWrite{uids[0], "{}", 1}); });
    recorder.waitForGroups(1);
    for (std::size_t i = 1; i < uids.size(); ++i)
        writers.emplace_back([&, i] { results[i] = commits.write(ProfileWrite{uids[i], "{}", 1}); });
    while (commits.queued() < uids.size())
        std::this_thread::yield();
    recorder.release();
    for (auto& writer : writers)
        writer.join();

    ASSERT_GE(recorder.groups.size(), 2u);
    EXPECT_EQ(recorder.groups[0], std::vector<std::string>{"first"});
    EXPECT_EQ(recorder.groups[1].size(), uids.size() - 1) << "everyone who queued meanwhile commits together";
    // The group with the bad write failed and its writes were tried alone.
    EXPECT_EQ(recorder.groups.size(), 2u + (uids.size() - 1));
    for (std::size_t i = 0; i < uids.size(); ++i)
        EXPECT_EQ(results[i].ok(), !uids[i].starts_with("bad")) << uids[i];
    EXPECT_EQ(commits.queued(), 0u);
}

} // namespace
} // namespace storage
