// Completions posted from worker threads and run on the main thread, in the
// owner's once-per-frame call to `run`.
#pragma once

#include <deque>
#include <functional>
#include <mutex>

namespace backend {

class CompletionQueue {
public:
    // Safe from any thread.
    void post(std::function<void()> completion);
    // Runs every completion posted before the call, in posting order, on the
    // calling thread. Completions posted meanwhile wait for the next call, so
    // a completion that posts another cannot keep the frame from ending.
    void run();

private:
    std::mutex mutex;
    std::deque<std::function<void()>> pending;
};

} // namespace backend
