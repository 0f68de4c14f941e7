// Flag parsing for callbreak-server.
#include "backend/ServerOptions.h"

#include <charconv>
#include <cstdlib>
#include <string_view>

namespace backendserver {
namespace {

ParsedOptions refuse(std::string message)
{
    ParsedOptions parsed;
    parsed.exitNow = true;
    parsed.exitCode = 2;
    parsed.message = "callbreak-server: " + message + " (see --help)";
    return parsed;
}

bool parseNumber(std::string_view text, int minimum, int maximum, int& value)
{
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && error == std::errc{} && end == text.data() + text.size() && value >= minimum &&
           value <= maximum;
}

} // namespace

std::string defaultDataDir()
{
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        return std::string(data) + "/callbreak-server";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/callbreak-server";
    return "callbreak-data";
}

std::string serverHelpText()
{
    return R"(usage: callbreak-server [options]
       callbreak-server [options] config list
       callbreak-server [options] config set KEY VALUE
       callbreak-server [options] analytics

Runs the game server (TCP, the game connection) and the backend (accounts,
profiles, live leaderboard, remote values, analytics, over HTTP) in one
process. The commands work on the backend's database and exit.

backend flags:
  --http-port N        HTTP port (default 8080; 0 picks a free one)
  --http-host ADDRESS  address to listen on (default 127.0.0.1; 0.0.0.0 for all)
  --data-dir DIR       data folder (default $XDG_DATA_HOME/callbreak-server
                       or ~/.local/share/callbreak-server)
  --db ADDRESS         sqlite:PATH (default sqlite:DATA-DIR/backend.db) or
                       postgresql://user:password@host:port/database
  --tls-cert FILE      serve HTTPS, and the game connection's encryption,
  --tls-key FILE       with this certificate and private key (PEM)
  --idp on|off         the stand-in account sign-in provider, which signs anyone
                       in as the account they name (default: on when listening
                       on loopback only, else off)
  --idp-key-file FILE  its ID-token signing key (default DATA-DIR/idp-signing.key,
                       made on first start)
  --http-threads N     worker threads that run requests against storage (default 64)
  --new-accounts-per-minute N
                       accounts one client address may make: N at once, then N
                       a minute (default 10; 0: no limit)
  --analytics-per-minute N
                       analytics batches one account may send, likewise
                       (default 60; 0: no limit)
  --help               this text
)";
}

bool isLoopbackHost(const std::string& host)
{
    return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

ParsedOptions parseServerOptions(int argc, const char* const* argv)
{
    ParsedOptions parsed;
    ServerOptions& options = parsed.options;
    bool providerChosen = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view flag = argv[i];
        if (flag == "--help" || flag == "-h") {
            parsed.exitNow = true;
            parsed.message = serverHelpText();
            return parsed;
        }
        if (!flag.starts_with("--")) {
            for (; i < argc; ++i)
                options.command.emplace_back(argv[i]);
            break;
        }
        if (i + 1 >= argc)
            return refuse("option " + std::string(flag) + " needs a value");
        std::string value = argv[++i];
        if (flag == "--http-port") {
            if (!parseNumber(value, 0, 65535, options.httpPort))
                return refuse("--http-port needs a port number from 0 to 65535, not '" + value + "'");
        } else if (flag == "--http-host") {
            options.httpHost = value;
        } else if (flag == "--data-dir") {
            options.dataDir = value;
        } else if (flag == "--db") {
            options.database = value;
        } else if (flag == "--tls-cert") {
            options.tlsCertificate = value;
        } else if (flag == "--tls-key") {
            options.tlsKey = value;
        } else if (flag == "--idp") {
            if (value != "on" && value != "off")
                return refuse("--idp takes on or off, not '" + value + "'");
            options.standInProvider = value == "on";
            providerChosen = true;
        } else if (flag == "--idp-key-file") {
            options.idpKeyFile = value;
        } else if (flag == "--http-threads") {
            if (!parseNumber(value, 2, 4096, options.httpThreads))
                return refuse("--http-threads needs a number from 2 to 4096");
        } else if (flag == "--new-accounts-per-minute") {
            if (!parseNumber(value, 0, 1'000'000, options.newAccountsPerMinute))
                return refuse("--new-accounts-per-minute needs a number from 0 to 1000000");
        } else if (flag == "--analytics-per-minute") {
            if (!parseNumber(value, 0, 1'000'000, options.analyticsBatchesPerMinute))
                return refuse("--analytics-per-minute needs a number from 0 to 1000000");
        } else {
            return refuse("unknown option " + std::string(flag));
        }
    }
    if (options.tlsCertificate.empty() != options.tlsKey.empty())
        return refuse("--tls-cert and --tls-key go together");
    const auto& command = options.command;
    bool known = command.empty() || (command.size() == 2 && command[0] == "config" && command[1] == "list") ||
                 (command.size() == 4 && command[0] == "config" && command[1] == "set") ||
                 (command.size() == 1 && command[0] == "analytics");
    if (!known)
        return refuse("unknown command '" + command[0] + "'");
    if (!providerChosen)
        options.standInProvider = isLoopbackHost(options.httpHost);
    if (options.dataDir.empty())
        options.dataDir = defaultDataDir();
    if (options.database.empty())
        options.database = "sqlite:" + options.dataDir + "/backend.db";
    if (options.idpKeyFile.empty())
        options.idpKeyFile = options.dataDir + "/idp-signing.key";
    return parsed;
}

} // namespace backendserver
