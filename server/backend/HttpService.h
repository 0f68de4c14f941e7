// The backend's HTTP API on cpp-httplib: routes requests to BackendCore,
// streams the live leaderboard as server-sent events, answers every error
// as {"error", "message"} JSON.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <thread>

#include "backend/BackendCore.h"

namespace httplib {
class Server;
}

namespace backendserver {

struct HttpSettings {
    std::string host = "0.0.0.0";
    int port = 8080; // 0 picks a free port
    // HTTPS when both are set.
    std::string certificateFile;
    std::string keyFile;
    // Worker threads; each open live stream holds one.
    int threads = 256;
    // How often an idle live stream sends a comment line, which is also how
    // soon a vanished subscriber is noticed.
    std::chrono::milliseconds keepAliveInterval{15000};
};

class HttpService {
public:
    explicit HttpService(BackendCore& core);
    ~HttpService();
    HttpService(const HttpService&) = delete;
    HttpService& operator=(const HttpService&) = delete;

    // Binds and starts serving on a thread of its own. False with `error`
    // set when the certificate cannot be loaded or the port is taken.
    bool start(const HttpSettings& settings, std::string& error);
    // The bound port (useful after asking for port 0).
    int port() const { return boundPort; }
    // Ends live streams, stops accepting and waits for the serving thread.
    void stop();

private:
    void addRoutes();
    // Takes a place for a live stream of `uid`; the refusal to send when
    // there is none. Each live stream holds a worker thread, so at most
    // half of them may stream, and one user only a few at a time.
    std::optional<Reply> takeStreamPlace(const std::string& uid);
    void releaseStreamPlace(const std::string& uid);
    static constexpr int streamsPerUser = 4;
    std::mutex streamsMutex;
    int openStreams = 0;
    std::unordered_map<std::string, int> streamsByUser;

    BackendCore& core;
    HttpSettings settings;
    std::unique_ptr<httplib::Server> server;
    std::thread serving;
    std::atomic<bool> servingEnded{false};
    int boundPort = 0;
};

} // namespace backendserver
