// The game server and the backend of callbreak-server running together in
// one process: storage and the backend's HTTP service, the game server with
// its tunnel in front of the backend on the HTTP port and its Callbreak room
// extension, and logins checked against the backend's sessions. The game server's loop runs on a thread of
// its own. callbreak-server runs one until a signal; the game runs one for a
// player with no server.
#pragma once

#include "BackendLoginVerifier.h"
#include "backend/BackendProgram.h"
#include "backend/ServerOptions.h"
#include "server/callbreak/CallbreakSettings.h"
#include "server/callbreak/MatchLogFiles.h"
#include "server/game/GameService.h"

#include <asio/io_context.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <thread>

namespace serverapp {

class CombinedServer {
public:
    CombinedServer(backendserver::ServerOptions backendOptions, gameserver::GameServiceOptions gameOptions,
                   callbreakroom::CallbreakSettings roomSettings = {});
    // Stops what runs.
    ~CombinedServer();
    CombinedServer(const CombinedServer&) = delete;
    CombinedServer& operator=(const CombinedServer&) = delete;

    // Opens storage, starts HTTP and the game server. False with `error`
    // for the operator (port in use, unusable data folder...); nothing is
    // left running then.
    bool start(std::string& error);
    // Ends the game server's loop, then the backend. Safe to call twice.
    void stop();

    // The bound ports, once started: the game port, and the public HTTP
    // port (the tunnel's, which passes the backend's requests on, or the
    // backend's own without a tunnel).
    std::uint16_t gamePort() const;
    std::uint16_t httpPort() const;
    bool https() const { return !backendOptions.tlsCertificate.empty(); }

private:
    backendserver::ServerOptions backendOptions;
    gameserver::GameServiceOptions gameOptions;
    callbreakroom::CallbreakSettings roomSettings;
    std::unique_ptr<callbreakroom::MatchLogFiles> matchLogs; // none without a match log folder
    backendserver::BackendProgram backendHalf;
    std::unique_ptr<BackendLoginVerifier> logins;
    asio::io_context io;
    std::unique_ptr<gameserver::GameService> game;
    std::thread gameLoop;
};

} // namespace serverapp
