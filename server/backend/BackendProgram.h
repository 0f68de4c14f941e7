// The backend half of callbreak-server: opens storage and the signing key,
// runs an operator command or serves HTTP until stopped.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>

#include "backend/BackendCore.h"
#include "backend/HttpService.h"
#include "backend/IdTokens.h"
#include "backend/ServerOptions.h"
#include "storage/Store.h"

namespace backendserver {

class BackendProgram {
public:
    explicit BackendProgram(ServerOptions options);
    ~BackendProgram();

    // Creates the data folder and opens the database; to serve (no
    // operator command), also the signing key and the leaderboard. False
    // with `error` for the operator when any of them fails.
    bool open(std::string& error);

    // Runs options.command; returns the process exit code.
    int runCommand(std::ostream& out, std::ostream& errors);

    // Starts HTTP on the configured host and port, or, `behindFront`, on a
    // free port of 127.0.0.1 for a front that owns the configured port and
    // passes requests on; false with `error` (port in use, bad certificate).
    bool startHttp(std::string& error, bool behindFront = false);
    int httpPort() const { return http ? http->port() : 0; }
    // The service's rules; null until open() has succeeded to serve.
    BackendCore* backendCore() { return core.get(); }
    void stop();

private:
    ServerOptions options;
    std::unique_ptr<storage::Store> store;
    std::unique_ptr<StandInIdentityProvider> provider;
    std::unique_ptr<BackendCore> core;
    std::unique_ptr<HttpService> http;
};

} // namespace backendserver
