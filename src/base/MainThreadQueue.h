// Work posted from any thread and run on the main thread, in the owner's
// once-per-frame call to `run`: the one way results reach the main thread.
#pragma once

#include <deque>
#include <functional>
#include <mutex>

namespace base {

class MainThreadQueue {
public:
    // Safe from any thread.
    void post(std::function<void()> work);
    // Runs everything posted before the call, in posting order, on the
    // calling thread. Work posted meanwhile waits for the next call, so work
    // that posts more cannot keep the frame from ending.
    void run();

private:
    std::mutex mutex;
    std::deque<std::function<void()>> pending;
};

} // namespace base
