// How the client library reaches the backend service: plain requests and
// live event streams. Calls block and run on the library's worker threads.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace backend {

struct TransportReply {
    int status = 0; // 0 when the service could not be reached
    std::string body;
};

// An open live stream; destroying it closes the stream and waits for its
// thread, after which no more events arrive.
class LiveStream {
public:
    virtual ~LiveStream() = default;
};

class Transport {
public:
    virtual ~Transport() = default;
    // `authorization` is the session token or "" for none.
    virtual TransportReply request(const std::string& method, const std::string& target,
                                   const std::string& authorization, const std::string& body) = 0;
    // Calls `onEvent` with the data of every event of the stream at `target`,
    // reconnecting by itself whenever the stream breaks; `onError` gets the
    // HTTP error reply that ends the stream for good (a refused query).
    virtual std::unique_ptr<LiveStream> openStream(const std::string& target, const std::string& authorization,
                                                   std::function<void(const std::string&)> onEvent,
                                                   std::function<void(const TransportReply&)> onError) = 0;
};

} // namespace backend
