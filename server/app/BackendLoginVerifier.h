// Game-server logins checked against the backend's sessions: the password
// is a session token, and it must belong to the account named as the user.
#pragma once

#include "backend/BackendCore.h"
#include "server/game/TokenVerifier.h"

namespace serverapp {

class BackendLoginVerifier final : public gameserver::TokenVerifier {
public:
    // `core` must outlive the verifier.
    explicit BackendLoginVerifier(backendserver::BackendCore& backend) : core(&backend) {}
    bool verify(std::string_view userName, std::string_view token) override;

private:
    backendserver::BackendCore* core;
};

} // namespace serverapp
