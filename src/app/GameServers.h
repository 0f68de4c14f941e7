// Where the game finds its servers. Told of a remote callbreak-server
// (`--server HOST`), it uses that one: game port 9933 and the HTTP port
// 8080 (backend and tunnel) unless told others. Otherwise it runs the
// backend and the game server inside this process on loopback ports, with
// their data in the game's data folder, or uses the ones a first copy of
// the game already runs there: the copy holding the folder's server lock
// runs them and writes their ports beside it.
//
// Each running copy also takes a copy number of its own (the first free one),
// which names the file its backend session is kept in, so that two copies
// on one machine play as two players while a copy started again alone
// resumes the first one's account.
#pragma once

#include "CombinedServer.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace gameapp {

// The servers' flags of the game's command line.
struct ServerFlags {
    std::optional<std::string> server;
    std::optional<std::uint16_t> gamePort;
    std::optional<std::uint16_t> httpPort;
};

struct ServerAddress {
    std::string host;
    std::uint16_t gamePort = 9933;
    std::uint16_t httpPort = 8080;

    // The backend's root address.
    std::string backendUrl() const { return "http://" + host + ":" + std::to_string(httpPort); }
};

class GameServers {
public:
    static constexpr std::uint16_t defaultGamePort = 9933;
    static constexpr std::uint16_t defaultHttpPort = 8080;

    // The servers as the flags say, with local ones kept in `dataFolder`
    // (created when missing). Null with `error` when local servers cannot
    // be started or found.
    static std::unique_ptr<GameServers> open(const ServerFlags& flags, const std::filesystem::path& dataFolder,
                                             std::string& error);
    // Stops the servers this copy runs and gives its locks back.
    ~GameServers();
    GameServers(const GameServers&) = delete;
    GameServers& operator=(const GameServers&) = delete;

    const ServerAddress& address() const { return where; }
    // This copy's file for the backend session: in the data folder for the
    // local servers, in a folder of the host's name for a remote server.
    const std::filesystem::path& sessionFile() const { return session; }
    // True when the servers run inside this process.
    bool runsHere() const { return server != nullptr; }

private:
    GameServers() = default;
    bool startOrFind(const ServerFlags& flags, const std::filesystem::path& dataFolder, std::string& error);
    bool takeCopyNumber(const std::filesystem::path& dataFolder, std::string& error);

    ServerAddress where;
    std::filesystem::path session;
    std::unique_ptr<serverapp::CombinedServer> server;
    int serverLock = -1;
    int copyLock = -1;
};

} // namespace gameapp
