// What the online flows ask of the signed-in player's account: the profile
// they read and charge, saving it whole, analytics, and the backend session
// token that the game-server login carries as its password. The sign-in
// controller's side provides it (the scene set-up wires it).
#pragma once

#include "account/User.h"

#include <nlohmann/json.hpp>

#include <string>

namespace Callbreak {

class OnlineAccount {
public:
    virtual ~OnlineAccount() = default;

    // The profile record; changed in memory, then stored with SaveData.
    virtual User& user() = 0;
    // Empty when signed out. Never to be logged.
    virtual std::string sessionToken() const = 0;
    virtual void SaveData() = 0;
    virtual void LogEvent(const std::string& name, const nlohmann::json& parameters = nlohmann::json::object()) = 0;
};

} // namespace Callbreak
