// The backend's HTTP API on Boost.Beast: a few I/O threads carry every
// connection event-driven (idle kept-alive connections and live leaderboard
// streams hold no thread), workers run the requests against storage, and
// every error is answered as {"error", "message"} JSON.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "backend/BackendCore.h"

namespace backendserver {

struct HttpSettings {
    std::string host = "0.0.0.0";
    int port = 8080; // 0 picks a free port
    // HTTPS when both are set.
    std::string certificateFile;
    std::string keyFile;
    // Worker threads that run requests against storage. Connections hold
    // one only while their request runs.
    int threads = 64;
    // Threads that carry the connections; 0 for half the cores, one to four.
    int ioThreads = 0;
    // How often an idle live stream sends a comment line; also how soon a
    // vanished subscriber, a stream that takes nothing and an ended session
    // are noticed.
    std::chrono::milliseconds keepAliveInterval{15000};
    // Bytes a live stream may have queued behind the write under way before
    // it is cut off.
    std::size_t streamBacklogBytes = 64 * 1024;
    // How long a kept-alive connection may wait for its next request.
    std::chrono::milliseconds idleTimeout{60000};
    // How long one request may take from its first byte to its last, and
    // its answer to be taken.
    std::chrono::milliseconds requestTimeout{30000};
};

class HttpService {
public:
    explicit HttpService(BackendCore& core);
    ~HttpService();
    HttpService(const HttpService&) = delete;
    HttpService& operator=(const HttpService&) = delete;

    // Binds and starts serving on threads of its own. False with `error`
    // set when the certificate cannot be loaded or the port is taken.
    bool start(const HttpSettings& settings, std::string& error);
    // The bound port (useful after asking for port 0).
    int port() const;
    // Ends live streams and connections, stops accepting and waits for the
    // service's threads.
    void stop();

private:
    struct Running;
    BackendCore& core;
    std::unique_ptr<Running> running;
};

} // namespace backendserver
