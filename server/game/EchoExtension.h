// The smallest room extension: answers each request with the same command
// and parameters, to the sender, or to the whole room for "echoRoom".
// Proves the extension interface in tests and carries the load tool.
#pragma once

#include "server/game/RoomExtension.h"

namespace gameserver {

class EchoExtension final : public RoomExtension {
public:
    static constexpr std::string_view id = "Echo";
    static constexpr std::string_view className = "echo";

    explicit EchoExtension(RoomContext& context) : room(context) {}
    void handleRequest(const std::string& command, const UserInfo& sender, const ParamObject& params) override;

private:
    RoomContext& room;
};

} // namespace gameserver
