// callbreak-server: parses the flags, opens storage, starts the services and
// runs until SIGINT or SIGTERM.
#include <csignal>
#include <iostream>

#include "backend/BackendProgram.h"
#include "backend/ServerOptions.h"

int main(int argc, char** argv)
{
    auto parsed = backendserver::parseServerOptions(argc, argv);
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
    if (!backendHalf.startHttp(error)) {
        std::cerr << "callbreak-server: " << error << "\n";
        return 1;
    }
    std::cout << "callbreak-server: backend on " << (parsed.options.tlsCertificate.empty() ? "http" : "https")
              << "://" << parsed.options.httpHost << ":" << backendHalf.httpPort() << std::endl;

    int received = 0;
    sigwait(&stopSignals, &received);
    std::cout << "callbreak-server: stopping" << std::endl;
    backendHalf.stop();
    return 0;
}
