/*
 * Passes work between threads by swapping the queue out under the lock, then running it unlocked
 * so that work may post.
 */
#include "base/MainThreadQueue.h"

namespace base {

void MainThreadQueue::post(std::function<void()> work)
{
    std::lock_guard lock(mutex);
    pending.push_back(std::move(work));
}

void MainThreadQueue::run()
{
    std::deque<std::function<void()>> ready;
    {
        std::lock_guard lock(mutex);
        ready.swap(pending);
    }
    for (auto& work : ready)
        work();
}

} // namespace base
