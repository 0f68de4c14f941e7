// A bare loopback TCP client for tests that need what an HTTP library hides:
// requests sent byte by byte or half-closed, many connections at once, a
// reader that does not read.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace backendserver {

class RawHttp {
public:
    // Connects to 127.0.0.1:`port`; `receiveBuffer` > 0 shrinks the socket's
    // receive buffer first (a slow reader's window).
    explicit RawHttp(int port, int receiveBuffer = 0);
    ~RawHttp();
    RawHttp(const RawHttp&) = delete;
    RawHttp& operator=(const RawHttp&) = delete;

    bool connected() const { return socket >= 0; }
    bool send(const std::string& bytes);
    // Ends this side's sending; the server may still answer.
    void shutdownSending();

    // Reads until `received()` holds `text`, the server closes or `timeout`
    // passes; whether it holds it.
    bool readUntil(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // Reads until the server closes or `timeout` passes; whether it closed.
    bool readUntilClosed(std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // The next live-query event's data (after what was taken before), read
    // as it arrives; nullopt on close or time-out.
    std::optional<nlohmann::json> nextEvent(std::chrono::milliseconds timeout = std::chrono::seconds(20));

    const std::string& received() const { return bytes; }

    // "GET <target>" of a live query with the session's token.
    static std::string liveQueryRequest(const std::string& token, const std::string& query = "orderBy=xp&limitToLast=10");

private:
    // One read of what is there, waiting at most `timeout`; false on close,
    // error or time-out.
    bool readSome(std::chrono::milliseconds timeout);

    int socket = -1;
    bool closedByServer = false;
    std::string bytes;
    std::size_t eventsTaken = 0;
};

} // namespace backendserver
