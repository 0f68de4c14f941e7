// Profile writes from many threads, committed in groups: the first writer in
// line commits itself and every write queued behind it in one transaction,
// so that concurrent clients share the cost of a commit. Each writer returns
// only once the transaction that holds its write has committed.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>

#include "storage/Store.h"

namespace storage {

struct ProfileWrite {
    std::string uid;
    std::string document;
    std::optional<std::int64_t> xp;
};

class GroupCommit {
public:
    // Commits the writes, in order, in one transaction: all or none. Later
    // writes of the same uid replace earlier ones.
    using Commit = std::function<Status(std::span<const ProfileWrite* const> writes)>;

    explicit GroupCommit(Commit commit, std::size_t maximumGroup = 256);

    // Queues the write and waits until it is committed. When a group fails,
    // each of its writes is tried once more alone, so that one bad write
    // fails only its own caller.
    Status write(const ProfileWrite& write);
    // Writes queued or committing now.
    std::size_t queued();

private:
    struct Waiter {
        const ProfileWrite* write;
        Status status;
        bool done = false;
        std::condition_variable turn;
    };

    Commit commit;
    std::size_t maximumGroup;
    std::mutex mutex;
    // Writers in arrival order; the front one commits.
    std::deque<Waiter*> queue;
};

} // namespace storage
