// The answer of one backend operation: an HTTP status and a JSON body.
// Errors carry {"error": code, "message": text}.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace backendserver {

struct Reply {
    int status = 200;
    nlohmann::json body = nlohmann::json::object();

    bool ok() const { return status >= 200 && status < 300; }
    static Reply success(nlohmann::json body) { return Reply{200, std::move(body)}; }
    static Reply error(int status, const std::string& code, const std::string& message)
    {
        return Reply{status, {{"error", code}, {"message", message}}};
    }
};

} // namespace backendserver
