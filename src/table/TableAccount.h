// What the table asks of the signed-in player's account: what the online
// flows ask (the profile it shows and credits, saving it, analytics, the
// session token of a new connection) and the internet check. The sign-in
// controller provides it; a solo-only scene may use a stand-in.
#pragma once

#include "online/OnlineAccount.h"

namespace Callbreak {

class TableAccount : public OnlineAccount {
public:
    virtual void CheckIntenet() = 0;
};

} // namespace Callbreak
