/*
 * Turns command-line arguments into the game server's options, then builds and starts the server
 * from them. parseGameServerFlags takes the flags it knows and passes the others on in `rest`, so
 * a caller must look at `error` and `help` before using the options. The GameService constructor
 * settles which token verifier is used, creates the GameServer and registers the echo extension.
 * Nothing is started until start() is called, which first raises the limit on open files.
 */
#include "server/game/GameService.h"

#include "base/Log.h"
#include "net/OpenFileLimit.h"
#include "server/game/EchoExtension.h"

#include <charconv>
#include <cmath>

namespace gameserver {
namespace {

// Succeeds only if the whole text is a number that fits the target type: "12" passes, while "12x",
// "+12" and an empty text fail. After "12x" the target already holds 12, so callers must go by the
// result and not by the value.
template <class Number>
bool parseNumber(std::string_view text, Number& value)
{
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// A player is one descriptor (a request passed on to the backend three);
// this leaves room for many times the players one machine serves.
constexpr std::uint64_t wantedDescriptors = 1024 * 1024;

// The longest a duration flag may say: a year, far beyond any use and far
// within what a clock's time point can add.
constexpr std::int64_t maxDurationSeconds = 365 * 24 * 3600;

} // namespace

// The defaults quoted here are plain text, so changing one in the configuration means changing it
// here too.
std::string gameServerUsage()
{
    return "game server flags:\n"
           "  --port N               TCP port of the game server (default 9933; 0 picks one)\n"
           "  --bind ADDRESS         address to listen on (default 0.0.0.0)\n"
           "  --no-tunnel            no tunnel on the HTTP port for clients that cannot reach --port;\n"
           "                         the backend then serves the HTTP port on its own\n"
           "  --zone NAME            name of the zone (default Callbreak)\n"
           "  --idle-timeout S       seconds of silence before a user is removed as idle (default 120)\n"
           "  --resume-window S      seconds a dropped user may come back (default 30)\n"
           "  --max-frame-bytes N    largest frame body accepted (default 65536)\n"
           "  --max-connections-per-address N\n"
           "                         connections one address may hold over both ports (default 1024; 0: no limit)\n"
           "  --max-unsent-bytes N   bytes a peer may leave unread before it is cut off (default 1048576)\n"
           "  --max-unsent-bytes-total N\n"
           "                         bytes all peers together may leave unread (default 268435456)\n"
           "  --connection-threads N threads that read and write the connections beside the game thread (default half the cores, 2 to 4; 0: none)\n"
           "  --tls-cert FILE        PEM certificate chain for the encryption upgrade\n"
           "  --tls-key FILE         PEM private key for the encryption upgrade\n"
           "  --accept-any-login     accept every login token (local play and load tests only)\n";
}

ParsedFlags parseGameServerFlags(const std::vector<std::string_view>& arguments)
{
    ParsedFlags parsed;
    ServerConfig& config = parsed.options.config;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string_view flag = arguments[i];
        // Takes the next argument as the value, whatever it looks like, and advances `i` so that
        // the loop does not read it again as a flag. At the end of the arguments it sets the error
        // and returns false.
        auto value = [&](std::string_view& out) {
            if (i + 1 >= arguments.size()) {
                parsed.error = std::string(flag) + " needs a value";
                return false;
            }
            out = arguments[++i];
            return true;
        };
        // Works for whatever numeric type the field has, and the type sets the range: a number too
        // large for it is reported as not a number.
        auto number = [&](auto& out) {
            std::string_view text;
            if (!value(text))
                return;
            if (!parseNumber(text, out))
                parsed.error = std::string(flag) + ": not a number: " + std::string(text);
        };
        auto seconds = [&](std::chrono::milliseconds& out) {
            // Read as a double so that fractions work: "1.5" becomes 1500 milliseconds, and
            // anything finer is rounded to the nearest one.
            double count = 0;
            number(count);
            // The loop stops at the first error, so an error found here can only come from this
            // flag.
            if (!parsed.error.empty())
                return;
            // Checked before the conversion, which is undefined for a value
            // out of range (nan and inf included).
            if (!(count >= 0 && count <= maxDurationSeconds))
                parsed.error = std::string(flag) + " must be from 0 to " + std::to_string(maxDurationSeconds) + " seconds";
            else
                out = std::chrono::milliseconds(std::llround(count * 1000));
        };
        // A flag that takes text and lacks its value makes its own condition false and falls
        // through to the last branch, which is why that branch checks the error and names those
        // flags again. Unknown arguments move on one at a time: "--other x" puts both "--other"
        // and "x" in `rest`, in that order.
        std::string_view text;
        if (flag == "--help" || flag == "-h")
            parsed.help = true;
        else if (flag == "--port")
            number(config.port);
        else if (flag == "--no-tunnel")
            parsed.options.tunnel = false;
        else if (flag == "--bind" && value(text))
            config.bindAddress = text;
        else if (flag == "--zone" && value(text))
            config.zones = {ZoneConfig{std::string(text), ZoneConfig{}.listedGroups}};
        else if (flag == "--idle-timeout")
            seconds(config.idleTimeout);
        else if (flag == "--resume-window")
            seconds(config.resumeWindow);
        else if (flag == "--max-frame-bytes")
            number(config.frameLimits.maxBodyBytes);
        else if (flag == "--max-connections-per-address")
            number(config.maxConnectionsPerAddress);
        else if (flag == "--max-unsent-bytes")
            number(config.frameLimits.maxUnsentBytes);
        else if (flag == "--max-unsent-bytes-total")
            number(config.maxUnsentBytesTotal);
        else if (flag == "--connection-threads") {
            number(config.connectionThreads);
            // The error is checked first so that a bad number keeps its own message instead of
            // this one.
            if (parsed.error.empty() && config.connectionThreads > 64)
                parsed.error = "--connection-threads must be 64 or fewer";
        }
        else if (flag == "--tls-cert" && value(text))
            config.tlsCertificateFile = text;
        else if (flag == "--tls-key" && value(text))
            config.tlsKeyFile = text;
        else if (flag == "--accept-any-login")
            parsed.options.acceptAnyLogin = true;
        else if (parsed.error.empty() && flag != "--bind" && flag != "--zone" && flag != "--tls-cert" && flag != "--tls-key")
            parsed.rest.emplace_back(flag);
        // Only the first error is reported. Flags read before it have already changed the options.
        if (!parsed.error.empty())
            break;
    }
    return parsed;
}

GameService::GameService(asio::io_context& io, GameServiceOptions options, TokenVerifier* verifier)
{
    // Without a verifier or the accept-any option, every login is refused, so leaving out the
    // setup does not open the server. A verifier passed in is used but not owned.
    if (verifier == nullptr) {
        if (options.acceptAnyLogin)
            ownVerifier = std::make_unique<AcceptAnyTokenVerifier>();
        else
            ownVerifier = std::make_unique<RefuseAllTokenVerifier>();
        verifier = ownVerifier.get();
    }
    if (options.acceptAnyLogin)
        base::Log::write("game server: WARNING: every login token is accepted (--accept-any-login)");
    else if (ownVerifier)
        base::Log::write("game server: no token verifier configured; every login is refused");
    // The server gets the verifier by reference, so it has to exist by now and last as long as the
    // server does. `ownVerifier` is declared before `gameServer` in the class and is therefore
    // destroyed after it.
    gameServer = std::make_unique<GameServer>(io, std::move(options.config), *verifier);
    // handleCreate compares both the id and the class name a client sends with the ones registered
    // here. The factory runs once for each room created with this extension.
    gameServer->registerExtension(std::string(EchoExtension::id), std::string(EchoExtension::className),
                                  [](RoomContext& room) { return std::make_unique<EchoExtension>(room); });
}

std::string GameService::start()
{
    // Done before the server starts, so the raised limit is in place when connections arrive. The
    // number logged is the one the call returned, not the one asked for.
    const std::uint64_t descriptors = net::raiseOpenFileLimit(wantedDescriptors);
    base::Log::write("game server: up to ", descriptors, " open descriptors");
    return gameServer->start();
}

} // namespace gameserver
