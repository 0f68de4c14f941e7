// How the game server checks a login: the password is the backend's session
// token, and it must belong to the user name that logs in.
#pragma once

#include <string_view>

namespace gameserver {

class TokenVerifier {
public:
    virtual ~TokenVerifier() = default;
    // True when `token` is a live session token of `userName`. Called on
    // the server's checking threads, two at a time at most, so it may wait
    // on storage but must be safe to call concurrently. Implementations
    // never log tokens.
    virtual bool verify(std::string_view userName, std::string_view token) = 0;
};

// Accepts every login. Only for local play and load tests, where no backend
// runs; the server logs a warning when it starts with this verifier.
class AcceptAnyTokenVerifier final : public TokenVerifier {
public:
    bool verify(std::string_view, std::string_view) override { return true; }
};

// Refuses every login: the safe default until a backend is configured.
class RefuseAllTokenVerifier final : public TokenVerifier {
public:
    bool verify(std::string_view, std::string_view) override { return false; }
};

} // namespace gameserver
