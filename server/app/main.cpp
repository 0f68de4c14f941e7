// callbreak-server: the game server and the backend in one process. Parses
// both halves' flags, opens storage, starts HTTP and the game server, and
// runs until SIGINT or SIGTERM.
#include "BackendLoginVerifier.h"
#include "backend/BackendProgram.h"
#include "backend/ServerOptions.h"
#include "base/Log.h"
#include "server/game/GameService.h"

#include <csignal>
#include <iostream>
#include <thread>

int main(int argc, char** argv)
{
    // The game server takes its flags; the rest, in order, are the backend's.
    std::vector<std::string_view> arguments(argv + 1, argv + argc);
    gameserver::ParsedFlags gameFlags = gameserver::parseGameServerFlags(arguments);
    if (gameFlags.help) {
        std::cout << backendserver::serverHelpText() << "\n" << gameserver::gameServerUsage();
        return 0;
    }
    if (!gameFlags.error.empty()) {
        std::cerr << "callbreak-server: " << gameFlags.error << "\n";
        return 2;
    }
    // One certificate serves both: the game connection's encryption upgrade and HTTPS.
    std::vector<std::string> backendArguments{argv[0]};
    const auto& config = gameFlags.options.config;
    if (!config.tlsCertificateFile.empty())
        backendArguments.insert(backendArguments.end(), {"--tls-cert", config.tlsCertificateFile});
    if (!config.tlsKeyFile.empty())
        backendArguments.insert(backendArguments.end(), {"--tls-key", config.tlsKeyFile});
    backendArguments.insert(backendArguments.end(), gameFlags.rest.begin(), gameFlags.rest.end());
    std::vector<const char*> backendArgv;
    for (const std::string& argument : backendArguments)
        backendArgv.push_back(argument.c_str());
    auto parsed = backendserver::parseServerOptions(static_cast<int>(backendArgv.size()), backendArgv.data());
    if (parsed.exitNow) {
        (parsed.exitCode == 0 ? std::cout : std::cerr) << parsed.message << (parsed.exitCode == 0 ? "" : "\n");
        return parsed.exitCode;
    }

    // Blocked before any thread starts, so that every thread inherits the
    // mask and only sigwait below receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    backendserver::BackendProgram backendHalf(parsed.options);
    std::string error;
    if (!backendHalf.open(error)) {
        std::cerr << "callbreak-server: " << error << "\n";
        return 1;
    }
    if (!parsed.options.command.empty())
        return backendHalf.runCommand(std::cout, std::cerr);
    // The game server owns the public HTTP port: it carries the tunnel
    // there and passes every other request on to the backend behind it.
    const bool tunnel = gameFlags.options.tunnel;
    if (!backendHalf.startHttp(error, tunnel)) {
        std::cerr << "callbreak-server: " << error << "\n";
        return 1;
    }

    serverapp::BackendLoginVerifier logins(*backendHalf.backendCore());
    const bool acceptAnyLogin = gameFlags.options.acceptAnyLogin;
    gameserver::ServerConfig& gameConfig = gameFlags.options.config;
    if (tunnel) {
        gameConfig.httpPort = static_cast<std::uint16_t>(parsed.options.httpPort);
        gameConfig.httpBindAddress = parsed.options.httpHost;
        gameConfig.backendPort = static_cast<std::uint16_t>(backendHalf.httpPort());
    }
    asio::io_context io;
    gameserver::GameService game(io, std::move(gameFlags.options), acceptAnyLogin ? nullptr : &logins);
    if (std::string gameError = game.start(); !gameError.empty()) {
        std::cerr << "callbreak-server: " << gameError << "\n";
        backendHalf.stop();
        return 1;
    }
    std::cout << "callbreak-server: backend on " << (parsed.options.tlsCertificate.empty() ? "http" : "https") << "://"
              << parsed.options.httpHost << ":" << (tunnel ? game.server().httpPort() : backendHalf.httpPort()) << std::endl;
    std::cout << "callbreak-server: game server on port " << game.server().port() << std::endl;
    std::thread gameLoop([&io] { io.run(); });

    int received = 0;
    sigwait(&stopSignals, &received);
    std::cout << "callbreak-server: stopping" << std::endl;
    asio::post(io, [&] {
        game.stop();
        io.stop();
    });
    gameLoop.join();
    backendHalf.stop();
    return 0;
}
