// The game-server half of callbreak-server: its command-line flags and the
// service that starts the game server with the echo extension registered.
#pragma once

#include "server/game/GameServer.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gameserver {

struct GameServiceOptions {
    ServerConfig config;
    // Local play and load tests only: every login token is accepted.
    bool acceptAnyLogin = false;
    // The tunnel on the server's HTTP port, in front of the backend.
    bool tunnel = true;
};

struct ParsedFlags {
    GameServiceOptions options;
    // Flags this half does not know, in order, for the program's other half.
    std::vector<std::string> rest;
    bool help = false;
    std::string error;
};

ParsedFlags parseGameServerFlags(const std::vector<std::string_view>& arguments);
std::string gameServerUsage();

class GameService {
public:
    // With no `verifier`, logins are refused unless the options accept any;
    // a given verifier must outlive the service.
    GameService(asio::io_context& io, GameServiceOptions options, TokenVerifier* verifier = nullptr);
    // Empty on success, else what went wrong.
    std::string start();
    void stop() { gameServer->stop(); }
    GameServer& server() { return *gameServer; }

private:
    std::unique_ptr<TokenVerifier> ownVerifier;
    std::unique_ptr<GameServer> gameServer;
};

} // namespace gameserver
