// Which backend call answers a request: the endpoints of the HTTP API over
// BackendCore, apart from any HTTP library. A live query is checked here and
// then opened by the HTTP service.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "backend/BackendCore.h"

namespace backendserver {

struct ApiRequest {
    std::string method;
    // As sent: the path before percent-decoding, then the query.
    std::string target;
    std::string authorization;
    std::string accept;
    std::string body;
    // The client's address, for the limits kept per address.
    std::string address;
};

// A live query that passed every check; its stream is not open yet.
struct LiveQueryStart {
    std::string uid;
    int limit = 0;
    // The session the stream belongs to: the stream ends when it does.
    std::string tokenHash;
    std::int64_t expiresAt = 0;
};

struct Routed {
    Reply reply;
    std::optional<LiveQueryStart> live;
};

// Runs the request's call; may block on storage.
Routed routeRequest(BackendCore& core, const ApiRequest& request);

// The parameters of a query string ("a=1&b=x%20y"), percent-decoded, '+'
// read as a space; the first of repeated names counts.
std::map<std::string, std::string, std::less<>> queryParameters(std::string_view query);

} // namespace backendserver
