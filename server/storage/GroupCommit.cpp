// The writer queue: the front writer leads a group, the others sleep until
// it has committed them or they reach the front themselves.
#include "storage/GroupCommit.h"

#include <vector>

#include "base/Log.h"

namespace storage {

GroupCommit::GroupCommit(Commit committer, std::size_t largestGroup)
    : commit(std::move(committer)), maximumGroup(largestGroup)
{
}

Status GroupCommit::write(const ProfileWrite& write)
{
    Waiter self{&write, {}, false, {}};
    std::unique_lock lock(mutex);
    queue.push_back(&self);
    self.turn.wait(lock, [&] { return self.done || queue.front() == &self; });
    if (self.done)
        return self.status;

    // Leading: take what has queued up meanwhile. Writers that arrive while
    // this group commits queue for the next one.
    std::vector<Waiter*> group(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(
                                                                 std::min(queue.size(), maximumGroup)));
    std::vector<const ProfileWrite*> writes;
    for (Waiter* member : group)
        writes.push_back(member->write);
    lock.unlock();
    Status status = commit(writes);
    if (status.ok() || group.size() == 1) {
        for (Waiter* member : group)
            member->status = status;
    } else {
        base::Log::write("storage: a group of ", group.size(), " profile writes failed (", status.message,
                         "); writing them one at a time");
        for (Waiter* member : group)
            member->status = commit(std::span<const ProfileWrite* const>(&member->write, 1));
    }
    lock.lock();
    queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(group.size()));
    for (Waiter* member : group) {
        member->done = true;
        if (member != &self)
            member->turn.notify_one();
    }
    if (!queue.empty())
        queue.front()->turn.notify_one();
    return self.status;
}

std::size_t GroupCommit::queued()
{
    std::lock_guard lock(mutex);
    return queue.size();
}

} // namespace storage
