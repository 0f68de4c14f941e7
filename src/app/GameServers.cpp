// Starting the local servers, or finding a first copy's, and this copy's
// number.
#include "GameServers.h"

#include "base/Log.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace gameapp {
namespace {

constexpr const char* serverLockName = "servers.lock";
constexpr const char* serverPortsName = "servers.json";
// A first copy that holds the lock writes its ports right after binding
// them; a second copy waits this long for the file.
constexpr auto portsWait = std::chrono::seconds(10);

// An exclusive lock on `path`, held while the descriptor stays open; -1 when
// another holder has it (or the file cannot be opened).
int tryLock(const std::filesystem::path& path)
{
    // O_CLOEXEC keeps a program started from this process from inheriting the descriptor and
    // holding the lock after this copy has gone.
    int descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return -1;
    // LOCK_NB makes a held lock fail at once, which lets startOrFind poll and takeCopyNumber move
    // on to the next number.
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

// A missing or malformed file gives no value instead of an exception, so startOrFind can simply
// try again.
std::optional<ServerAddress> readPorts(const std::filesystem::path& file)
{
    std::ifstream in(file);
    auto json = nlohmann::json::parse(in, nullptr, false);
    if (!json.is_object() || !json.contains("gamePort") || !json.contains("httpPort"))
        return std::nullopt;
    const auto& game = json["gamePort"];
    const auto& http = json["httpPort"];
    // The range is tested before the values are narrowed to 16 bits: 65537 would otherwise come
    // out as port 1.
    if (!game.is_number_unsigned() || !http.is_number_unsigned() || game.get<unsigned>() > 65535 ||
        http.get<unsigned>() > 65535 || game.get<unsigned>() == 0 || http.get<unsigned>() == 0)
        return std::nullopt;
    return ServerAddress{"127.0.0.1", game.get<std::uint16_t>(), http.get<std::uint16_t>()};
}

bool writePorts(const std::filesystem::path& file, const ServerAddress& address)
{
    // Another copy may call readPorts at any moment, so the text goes to a file beside the real
    // one and is then renamed over it; a reader never meets half-written JSON.
    auto temporary = file;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << nlohmann::json{{"gamePort", address.gamePort}, {"httpPort", address.httpPort}}.dump() << '\n';
        if (!out)
            return false;
    }
    std::error_code error;
    std::filesystem::rename(temporary, file, error);
    return !error;
}

// A folder name made only of the host name's letters, digits, dots and
// dashes, so that no host given on the command line can name another path.
std::string folderForHost(const std::string& host)
{
    // The prefix keeps a host of ".." from naming the parent folder, as it becomes "remote-..". A
    // host "a/b" becomes "remote-a_b".
    std::string name = "remote-";
    for (char c : host) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                           c == '-';
        name += plain ? c : '_';
    }
    return name;
}

} // namespace

std::unique_ptr<GameServers> GameServers::open(const ServerFlags& flags, const std::filesystem::path& dataFolder,
                                               std::string& error)
{
    // The object owns the locks as soon as they are taken, so each early return below frees them
    // through the destructor.
    std::unique_ptr<GameServers> servers(new GameServers());
    std::error_code folderError;
    std::filesystem::create_directories(dataFolder, folderError);
    if (folderError) {
        error = "cannot create " + dataFolder.string() + ": " + folderError.message();
        return nullptr;
    }
    std::filesystem::path sessionFolder = dataFolder;
    if (flags.server) {
        servers->where = {*flags.server, flags.gamePort.value_or(defaultGamePort),
                          flags.httpPort.value_or(defaultHttpPort)};
        sessionFolder = dataFolder / folderForHost(*flags.server);
        // A failure here shows up in takeCopyNumber, which can open no lock file in a folder that
        // does not exist.
        std::filesystem::create_directories(sessionFolder, folderError);
    } else if (!servers->startOrFind(flags, dataFolder, error)) {
        return nullptr;
    }
    if (!servers->takeCopyNumber(sessionFolder, error))
        return nullptr;
    return servers;
}

// The servers stop before their lock is freed; otherwise another copy could take the lock and open
// the same database while they still run.
GameServers::~GameServers()
{
    server.reset();
    if (serverLock >= 0)
        ::close(serverLock);
    if (copyLock >= 0)
        ::close(copyLock);
}

bool GameServers::startOrFind(const ServerFlags& flags, const std::filesystem::path& dataFolder, std::string& error)
{
    const auto portsFile = dataFolder / serverPortsName;
    const auto deadline = std::chrono::steady_clock::now() + portsWait;
    while (true) {
        // Tried again on each pass, so this copy takes over the servers' role if the holder exits
        // before its ports can be read.
        serverLock = tryLock(dataFolder / serverLockName);
        if (serverLock >= 0)
            break;
        // Another copy runs the servers; the ports it wrote name them.
        if (auto address = readPorts(portsFile)) {
            where = *address;
            base::Log::write("servers: using the servers of another copy of the game on ports ", where.gamePort,
                             " and ", where.httpPort);
            return true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            error = "another copy of the game holds " + (dataFolder / serverLockName).string() +
                    " but wrote no ports in " + portsFile.string();
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

    // An earlier run may have left its ports here. They go before the servers start, so that
    // copies waiting meanwhile do not pick up servers that are gone.
    std::error_code ignored;
    std::filesystem::remove(portsFile, ignored);
    backendserver::ServerOptions backend;
    const auto serverFolder = dataFolder / "server";
    backend.dataDir = serverFolder.string();
    backend.database = "sqlite:" + (serverFolder / "backend.db").string();
    backend.idpKeyFile = (serverFolder / "idp-signing.key").string();
    backend.httpHost = "127.0.0.1";
    // Port 0 lets the system pick a free port, which is why `where` is filled from the started
    // server and not from the flags.
    backend.httpPort = flags.httpPort.value_or(0);
    // One player and perhaps a second copy: a few workers are plenty.
    backend.httpThreads = 16;
    gameserver::GameServiceOptions game;
    game.config.bindAddress = "127.0.0.1";
    game.config.port = flags.gamePort.value_or(0);
    game.config.connectionThreads = 1;
    server = std::make_unique<serverapp::CombinedServer>(backend, game);
    if (!server->start(error)) {
        server.reset();
        return false;
    }
    where = {"127.0.0.1", server->gamePort(), server->httpPort()};
    if (!writePorts(portsFile, where))
        base::Log::write("servers: cannot write ", portsFile.string(), "; another copy will start servers of its own");
    base::Log::write("servers: backend and game server in this process on ports ", where.gamePort, " and ",
                     where.httpPort);
    return true;
}

bool GameServers::takeCopyNumber(const std::filesystem::path& folder, std::string& error)
{
    // Beyond this many copies at once something is wrong.
    constexpr int copies = 64;
    // The lowest free number wins: 1 gives copy.lock and session.json, 2 gives copy-2.lock and
    // session-2.json. The lock is held until the destructor, so no two running copies share a
    // session file. If copy 1 exits while copy 2 runs, the next one started gets number 1 again.
    for (int number = 1; number <= copies; ++number) {
        const std::string suffix = number == 1 ? "" : "-" + std::to_string(number);
        copyLock = tryLock(folder / ("copy" + suffix + ".lock"));
        if (copyLock >= 0) {
            session = folder / ("session" + suffix + ".json");
            return true;
        }
    }
    // tryLock does not tell a held lock from a file it cannot open, so a folder without write
    // permission can end here too.
    error = "no free copy number in " + folder.string();
    return false;
}

} // namespace gameapp
