// The main-thread completion queue.
#include "backend/CompletionQueue.h"

namespace backend {

void CompletionQueue::post(std::function<void()> completion)
{
    std::lock_guard lock(mutex);
    pending.push_back(std::move(completion));
}

void CompletionQueue::run()
{
    std::deque<std::function<void()>> ready;
    {
        std::lock_guard lock(mutex);
        // Swapping the whole batch out lets completions run with the mutex free, so one that calls
        // post() does not deadlock on it.
        ready.swap(pending);
    }
    for (auto& completion : ready)
        completion();
}

} // namespace backend
