// The answer of one backend operation: an HTTP status and a JSON body, or a
// page's text of another type. Errors carry {"error": code, "message": text}.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace backendserver {

struct Reply {
    int status = 200;
    nlohmann::json body = nlohmann::json::object();
    // For 429: the whole seconds until the request may be made again, sent
    // as Retry-After; 0 sends none.
    std::int64_t retryAfterSeconds = 0;
    // A page sends its text as this type in place of `body`; a JSON answer
    // may carry its body already serialized here.
    std::string contentType = "application/json";
    std::optional<std::string> text = std::nullopt;

    bool ok() const { return status >= 200 && status < 300; }
    // The bytes the answer carries.
    std::string payload() const { return text ? *text : body.dump(); }
    static Reply page(std::string type, std::string pageText)
    {
        Reply reply;
        reply.contentType = std::move(type);
        reply.text = std::move(pageText);
        return reply;
    }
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
