// The waiting room's share button: the room code, exactly as the label
// shows it, through the device's share sheet.
#pragma once

#include "engine/Controller.h"
#include "engine/NodeRef.h"

namespace services {
class ShareSheet;
}

namespace Callbreak {

class OnlineAccount;

class RoomCodeShare : public engine::Controller {
public:
    // The label showing the room code.
    engine::NodeRef roomCodeLabel;
    services::ShareSheet* shareSheet = nullptr;
    OnlineAccount* account = nullptr;

    void shareCode();
};

} // namespace Callbreak
