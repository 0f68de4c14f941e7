// callbreak-server: the game server, with its Callbreak rooms, and the
// backend in one process. Parses the flags of each, opens storage, starts
// HTTP and the game server, and runs until SIGINT or SIGTERM.
#include "CombinedServer.h"
#include "backend/BackendProgram.h"
#include "backend/ServerOptions.h"
#include "base/Log.h"
#include "server/callbreak/CallbreakFlags.h"
#include "server/game/GameService.h"

#include <csignal>
#include <iostream>

int main(int argc, char** argv)
{
    // The Callbreak rooms take their flags, the game server its own; the
    // rest, in order, are the backend's.
    const callbreakroom::ParsedCallbreakFlags roomFlags = callbreakroom::parseCallbreakFlags({argv + 1, argv + argc});
    std::vector<std::string_view> arguments(roomFlags.rest.begin(), roomFlags.rest.end());
    gameserver::ParsedFlags gameFlags = gameserver::parseGameServerFlags(arguments);
    if (gameFlags.help) {
        std::cout << backendserver::serverHelpText() << "\n" << gameserver::gameServerUsage() << "\n" << callbreakroom::callbreakUsage();
        return 0;
    }
    for (const std::string& error : {roomFlags.error, gameFlags.error})
        if (!error.empty()) {
            std::cerr << "callbreak-server: " << error << "\n";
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

    // A closed socket or output pipe is an error to handle where it is
    // written to, not a reason to die.
    std::signal(SIGPIPE, SIG_IGN);
    // Blocked before any thread starts, so that every thread inherits the
    // mask and only sigwait below receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    if (!parsed.options.command.empty()) {
        backendserver::BackendProgram backendHalf(parsed.options);
        std::string error;
        if (!backendHalf.open(error)) {
            std::cerr << "callbreak-server: " << error << "\n";
            return 1;
        }
        return backendHalf.runCommand(std::cout, std::cerr);
    }

    serverapp::CombinedServer server(parsed.options, std::move(gameFlags.options), roomFlags.settings);
    std::string error;
    if (!server.start(error)) {
        std::cerr << "callbreak-server: " << error << "\n";
        return 1;
    }
    std::cout << "callbreak-server: backend on " << (server.https() ? "https" : "http") << "://"
              << parsed.options.httpHost << ":" << server.httpPort() << std::endl;
    std::cout << "callbreak-server: game server on port " << server.gamePort() << std::endl;

    int received = 0;
    sigwait(&stopSignals, &received);
    std::cout << "callbreak-server: stopping" << std::endl;
    server.stop();
    return 0;
}
