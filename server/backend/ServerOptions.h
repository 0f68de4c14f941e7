// The command line of callbreak-server's backend half: flags, the operator
// commands, and the help text.
#pragma once

#include <string>
#include <vector>

namespace backendserver {

struct ServerOptions {
    // Loopback by default: the stand-in sign-in provider, on by default,
    // signs anyone in as any account, so it is for local play only.
    std::string httpHost = "127.0.0.1";
    int httpPort = 8080;
    std::string dataDir;  // default: see defaultDataDir()
    std::string database; // default: sqlite:<dataDir>/backend.db
    std::string tlsCertificate;
    std::string tlsKey;
    // Unless --idp says otherwise: on when the service listens on loopback only.
    bool standInProvider = true;
    std::string idpKeyFile; // default: <dataDir>/idp-signing.key
    // Workers that run requests against storage; connections wait for
    // requests and streams send events without one.
    int httpThreads = 64;
    // Per client address, and per account; 0: no limit.
    int newAccountsPerMinute = 10;
    int analyticsBatchesPerMinute = 60;

    // Empty to serve; else an operator command and its arguments:
    // {"config", "list"}, {"config", "set", KEY, VALUE}, {"analytics"}.
    std::vector<std::string> command;
};

struct ParsedOptions {
    ServerOptions options;
    // When set, print `message` (to stdout for help, else stderr) and exit
    // with `exitCode` without starting anything.
    bool exitNow = false;
    int exitCode = 0;
    std::string message;
};

ParsedOptions parseServerOptions(int argc, const char* const* argv);

// $XDG_DATA_HOME/callbreak-server, else ~/.local/share/callbreak-server,
// else ./callbreak-data.
std::string defaultDataDir();

std::string serverHelpText();

// True for addresses only this machine can reach.
bool isLoopbackHost(const std::string& host);

} // namespace backendserver
