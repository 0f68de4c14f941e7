// What the table asks of the signed-in player's account: the profile it
// shows and credits, saving it, analytics and the internet check. The
// sign-in controller provides it; a solo-only scene may use a stand-in.
#pragma once

#include "account/User.h"

#include <string>
#include <string_view>

namespace Callbreak {

class TableAccount {
public:
    virtual ~TableAccount() = default;

    // The profile record; the table changes its fields in memory.
    virtual User& user() = 0;
    // The backend session token the game-server login carries as its
    // password; empty when signed out.
    virtual std::string sessionToken() const = 0;
    // Stores the whole profile.
    virtual void SaveData() = 0;
    virtual void LogEvent(std::string_view name) = 0;
    virtual void CheckIntenet() = 0;
};

} // namespace Callbreak
