// Starting and stopping the two halves of callbreak-server in one process.
#include "CombinedServer.h"

#include "server/callbreak/CallbreakExtension.h"

#include <asio/post.hpp>

namespace serverapp {

// Holds both halves of the process and keeps their order. The backend opens and binds first,
// because the game server needs its core for logins and, with the tunnel, its bound port; only
// then does the game loop get a thread. Stopping goes the other way, from the loop to the game to
// the backend.
CombinedServer::CombinedServer(backendserver::ServerOptions backend, gameserver::GameServiceOptions gameServer,
                               callbreakroom::CallbreakSettings rooms)
    : backendOptions(std::move(backend)), gameOptions(std::move(gameServer)), roomSettings(std::move(rooms)), backendHalf(backendOptions)
{
    if (!roomSettings.matchLogDir.empty())
        matchLogs = std::make_unique<callbreakroom::MatchLogFiles>(roomSettings.matchLogDir);
}

CombinedServer::~CombinedServer() { stop(); }

bool CombinedServer::start(std::string& error)
{
    if (!backendHalf.open(error))
        return false;
    // The game server owns the public HTTP port: it carries the tunnel
    // there and passes every other request on to the backend behind it.
    const bool tunnel = gameOptions.tunnel;
    if (!backendHalf.startHttp(error, tunnel))
        return false;
    logins = std::make_unique<BackendLoginVerifier>(*backendHalf.backendCore());
    gameserver::ServerConfig& config = gameOptions.config;
    if (tunnel) {
        // The tunnel takes the configured public host and port. The backend's port is read back
        // from the running service, so this must come after startHttp.
        config.httpPort = static_cast<std::uint16_t>(backendOptions.httpPort);
        config.httpBindAddress = backendOptions.httpHost;
        config.backendPort = static_cast<std::uint16_t>(backendHalf.httpPort());
    }
    const bool acceptAnyLogin = gameOptions.acceptAnyLogin;
    // The service gets a bare pointer to the verifier, so `logins` must stay alive as long as
    // `game`.
    game = std::make_unique<gameserver::GameService>(io, gameOptions, acceptAnyLogin ? nullptr : logins.get());
    callbreakroom::registerCallbreak(game->server(), roomSettings, matchLogs.get());
    if (std::string gameError = game->start(); !gameError.empty()) {
        error = gameError;
        game.reset();
        backendHalf.stop();
        return false;
    }
    gameLoop = std::thread([this] { io.run(); });
    return true;
}

void CombinedServer::stop()
{
    if (gameLoop.joinable()) {
        // Posted so that the game stops on its own loop's thread. io.stop() then lets run()
        // return, without which the join below would wait forever.
        asio::post(io, [this] {
            game->stop();
            io.stop();
        });
        gameLoop.join();
    }
    game.reset();
    backendHalf.stop();
}

std::uint16_t CombinedServer::gamePort() const { return game ? game->server().port() : 0; }

std::uint16_t CombinedServer::httpPort() const
{
    if (!game)
        return 0;
    return gameOptions.tunnel ? game->server().httpPort() : static_cast<std::uint16_t>(backendHalf.httpPort());
}

} // namespace serverapp
