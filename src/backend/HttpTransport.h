// The remote transport: HTTP(S) to a callbreak-server.
#pragma once

#include <chrono>
#include <mutex>
#include <string>

#include "backend/Transport.h"

namespace httplib {
class Client;
}

namespace backend {

class HttpTransport final : public Transport {
public:
    // `address` is "http://host:port" or "https://host:port".
    explicit HttpTransport(std::string address);
    ~HttpTransport() override;

    TransportReply request(const std::string& method, const std::string& target, const std::string& authorization,
                           const std::string& body) override;
    std::unique_ptr<LiveStream> openStream(const std::string& target, const std::string& authorization,
                                           std::function<void(const std::string&)> onEvent,
                                           std::function<void(const TransportReply&)> onError) override;

    // Wait before reconnecting a broken stream; doubled up to the maximum.
    std::chrono::milliseconds firstRetryDelay{250};
    std::chrono::milliseconds maximumRetryDelay{5000};

private:
    std::string address;
    std::mutex mutex; // one request at a time on the shared connection
    std::unique_ptr<httplib::Client> client;
};

} // namespace backend
