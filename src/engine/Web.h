// Web GET requests. Each request runs on a worker thread; its response is
// delivered on the main thread, in a frame, through the engine's queue.
#pragma once

#include "engine/Routine.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Client;
}

namespace engine {

class Engine;

struct WebResponse {
    int status = 0; // the HTTP status; 0 when no answer came
    std::string body;
    std::string error; // why no answer came; empty when one did
    bool ok() const { return error.empty() && status >= 200 && status < 300; }
};

class WebRequests {
public:
    // `engine` must outlive this object.
    explicit WebRequests(Engine& engine);
    // Waits for requests still under way; their responses are dropped.
    ~WebRequests();
    WebRequests(const WebRequests&) = delete;
    WebRequests& operator=(const WebRequests&) = delete;

    // GETs `url` (http:// or https://; https certificates are checked against
    // the system's authorities). The result resolves on the main thread; a
    // routine may co_await it. It resolves at the latest in the first frame
    // after `timeout` of wall time, with a "timed out" error if no answer
    // came by then: the engine's clock may be a simulated one, but a server
    // answers in real time. A bad address resolves with an error in the
    // next frame.
    AsyncResult<WebResponse> get(const std::string& url, std::chrono::milliseconds timeout = std::chrono::seconds(10));

private:
    using WallClock = std::chrono::steady_clock;
    struct Shared {
        std::mutex mutex;
        Engine* engine; // null once this object is going
    };
    struct Worker {
        std::shared_ptr<std::atomic<bool>> done;
        std::shared_ptr<httplib::Client> client;
        AsyncResult<WebResponse> result;
        WallClock::time_point deadline;
        std::jthread thread;
    };
    // Once a frame: resolves the requests past their deadline and cuts
    // their connections, so that no worker is left waiting on a server.
    void enforceDeadlines();

    Engine& engine;
    std::shared_ptr<Shared> shared;
    std::vector<Worker> workers;
    int deadlineService = 0;
};

// Checks that `url` is an http or https address with a host and no spaces
// or control characters (what may be handed to the system browser).
bool isWebAddress(const std::string& url);

// Opens `url` in the system browser (xdg-open, started directly, no shell).
// False, with a log line, for anything but a web address or when the
// browser cannot be started.
bool openInSystemBrowser(const std::string& url);

} // namespace engine
