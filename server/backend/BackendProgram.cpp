// Start-up and operator commands of the backend half.
#include "backend/BackendProgram.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "backend/Crypto.h"
#include "backend/DatabasePath.h"
#include "base/Log.h"

namespace backendserver {
namespace {

// Reads the signing key, making a random one (readable by the owner only)
// when the file does not exist yet.
bool loadSigningKey(const std::string& path, std::string& key, std::string& error)
{
    int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (descriptor >= 0) {
        std::string fresh = randomHex(32);
        bool written = ::write(descriptor, fresh.data(), fresh.size()) == static_cast<ssize_t>(fresh.size());
        written = ::fsync(descriptor) == 0 && written;
        ::close(descriptor);
        if (!written) {
            error = "cannot write the ID-token signing key " + path;
            return false;
        }
    } else if (errno != EEXIST) {
        error = "cannot create the ID-token signing key " + path + ": " + std::strerror(errno);
        return false;
    }
    std::ifstream file(path);
    std::getline(file, key);
    if (!file && !file.eof()) {
        error = "cannot read the ID-token signing key " + path;
        return false;
    }
    if (key.size() < 16) {
        error = "the ID-token signing key in " + path + " is shorter than 16 characters";
        return false;
    }
    return true;
}

} // namespace

BackendProgram::BackendProgram(ServerOptions chosen) : options(std::move(chosen)) {}

BackendProgram::~BackendProgram() { stop(); }

bool BackendProgram::open(std::string& error)
{
    std::error_code failure;
    std::filesystem::create_directories(options.dataDir, failure);
    if (failure) {
        error = "cannot create the data folder " + options.dataDir + ": " + failure.message();
        return false;
    }
    storage::Status status;
    store = storage::openStore(options.database, status);
    if (!store) {
        error = status.message;
        return false;
    }
    // An operator command works on the store alone: only a serving process
    // reads the leaderboard and listens for other processes' writes.
    if (!options.command.empty())
        return true;
    std::string key;
    if (!loadSigningKey(options.idpKeyFile, key, error))
        return false;
    provider = std::make_unique<StandInIdentityProvider>(key);
    // A real provider's verifier would replace `*provider` here; the stand-in
    // one is used for checking tokens either way, and answers /v1/idp/token
    // only when switched on.
    BackendSettings settings;
    settings.accountsPerAddress = RateLimit::perMinute(static_cast<std::uint32_t>(options.newAccountsPerMinute));
    settings.analyticsPerAccount = RateLimit::perMinute(static_cast<std::uint32_t>(options.analyticsBatchesPerMinute));
    core = std::make_unique<BackendCore>(*store, *provider, options.standInProvider ? provider.get() : nullptr, settings);
    if (!core->start()) {
        error = "cannot read the leaderboard from the database";
        return false;
    }
    return true;
}

int BackendProgram::runCommand(std::ostream& out, std::ostream& errors)
{
    const auto& command = options.command;
    if (command[0] == "analytics") {
        auto counts = store->eventCounts();
        if (!counts.ok()) {
            errors << "callbreak-server: " << counts.status.message << "\n";
            return 1;
        }
        for (const auto& [name, count] : counts.value)
            out << name << "\t" << count << "\n";
        return 0;
    }
    if (command[1] == "list") {
        auto values = store->config();
        if (!values.ok()) {
            errors << "callbreak-server: " << values.status.message << "\n";
            return 1;
        }
        for (const auto& [key, value] : values.value)
            out << key << "\t" << value << "\n";
        return 0;
    }
    const std::string& key = command[2];
    if (!isPathSegment(key)) {
        errors << "callbreak-server: a remote-value key holds only letters, digits, '-' and '_'\n";
        return 2;
    }
    // A value that is JSON (a number, true, "text") is kept as it is; any
    // other text is stored as a JSON string.
    auto parsed = nlohmann::json::parse(command[3], nullptr, false);
    std::string value = parsed.is_discarded() ? nlohmann::json(command[3]).dump() : parsed.dump();
    auto status = store->setConfig(key, value);
    if (!status.ok()) {
        errors << "callbreak-server: " << status.message << "\n";
        return 1;
    }
    out << key << "\t" << value << "\n";
    return 0;
}

bool BackendProgram::startHttp(std::string& error, bool behindFront)
{
    if (options.standInProvider && !isLoopbackHost(options.httpHost))
        base::Log::write("backend: WARNING: the stand-in sign-in provider is on while listening on ", options.httpHost,
                           ": anyone who reaches it can sign in as any account");
    HttpSettings settings;
    // Behind a front, the configured address is the front's; the service
    // takes a free port of loopback that only the front passes requests to.
    settings.host = behindFront ? "127.0.0.1" : options.httpHost;
    settings.port = behindFront ? 0 : options.httpPort;
    // A front with the certificate decrypts before passing requests on.
    settings.certificateFile = behindFront ? std::string() : options.tlsCertificate;
    settings.keyFile = behindFront ? std::string() : options.tlsKey;
    settings.threads = options.httpThreads;
    http = std::make_unique<HttpService>(*core);
    if (!http->start(settings, error)) {
        http.reset();
        return false;
    }
    return true;
}

void BackendProgram::stop()
{
    if (http)
        http->stop();
    http.reset();
}

} // namespace backendserver
