// The answer of one backend operation: an HTTP status and a JSON body.
// Errors carry {"error": code, "message": text}.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace backendserver {

struct Reply {
    int status = 200;
    nlohmann::json body = nlohmann::json::object();
    // For 429: the whole seconds until the request may be made again, sent
    // as Retry-After; 0 sends none.
    std::int64_t retryAfterSeconds = 0;

    bool ok() const { return status >= 200 && status < 300; }
    static Reply success(nlohmann::json body) { return Reply{200, std::move(body)}; }
    static Reply error(int status, const std::string& code, const std::string& message)
    {
        return Reply{status, {{"error", code}, {"message", message}}};
    }
    static Reply rateLimited(std::int64_t retryAfterSeconds, const std::string& message)
    {
        Reply reply = error(429, "rate-limited", message);
        reply.retryAfterSeconds = retryAfterSeconds;
        return reply;
    }
};

} // namespace backendserver
