// callbreak-load: opens many player connections to a game server, logs them
// in, seats them four to a room with the echo extension, and has each send
// extension requests at a steady rate plus the 6 s keep-alive. Reports the
// players held, messages per second, round-trip percentiles and, given the
// server's pid, the server's memory per connection.
#include "net/FrameConnection.h"
#include "net/Protocol.h"

#include <sys/resource.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

namespace protocol = net::protocol;
using Clock = std::chrono::steady_clock;

struct Options {
    std::string host = "127.0.0.1";
    std::uint16_t port = 9933;
    int players = 1000;
    double rate = 1.0; // extension requests per player per second; 0 holds with keep-alives only
    double seconds = 10.0;
    int concurrentConnects = 200;
    int serverPid = 0;
};

void usage()
{
    std::cout << "usage: callbreak-load [--host H] [--port P] [--players N] [--rate R] [--seconds S]\n"
                 "                      [--concurrent-connects C] [--server-pid PID]\n"
                 "The server must accept the players' logins: start it with --accept-any-login.\n";
}

bool parse(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        std::string_view flag = argv[i];
        if (flag == "--help" || i + 1 >= argc)
            return false;
        std::string_view value = argv[++i];
        auto number = [&](auto& out) {
            auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), out);
            return error == std::errc() && end == value.data() + value.size();
        };
        bool ok = true;
        if (flag == "--host")
            options.host = value;
        else if (flag == "--port")
            ok = number(options.port);
        else if (flag == "--players")
            ok = number(options.players) && options.players > 0;
        else if (flag == "--rate")
            ok = number(options.rate) && options.rate >= 0;
        else if (flag == "--seconds")
            ok = number(options.seconds) && options.seconds > 0;
        else if (flag == "--concurrent-connects")
            ok = number(options.concurrentConnects) && options.concurrentConnects > 0;
        else if (flag == "--server-pid")
            ok = number(options.serverPid);
        else
            ok = false;
        if (!ok) {
            std::cerr << "callbreak-load: bad flag or value: " << flag << " " << value << "\n";
            return false;
        }
    }
    return true;
}

// Resident memory of a process in KiB, from /proc; 0 when unknown.
long residentKiB(int pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

void raiseOpenFileLimit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

class LoadRun {
public:
    LoadRun(asio::io_context& context, Options settings)
        : io(context), options(std::move(settings)), players(static_cast<std::size_t>(options.players)), phaseTimer(context)
    {
        for (std::size_t i = 0; i < players.size(); ++i)
            players[i].index = static_cast<int>(i);
    }

    void start()
    {
        startedAt = Clock::now();
        if (options.serverPid)
            serverMemoryBefore = residentKiB(options.serverPid);
        asio::ip::tcp::resolver resolver(io);
        std::error_code error;
        auto results = resolver.resolve(options.host, std::to_string(options.port), error);
        if (error || results.empty()) {
            std::cerr << "callbreak-load: cannot resolve " << options.host << "\n";
            return;
        }
        endpoint = *results.begin();
        for (int i = 0; i < options.concurrentConnects; ++i)
            connectNext();
        watchSeating();
    }

private:
    struct Player {
        int index = 0;
        std::shared_ptr<net::FrameConnection> connection;
        bool loggedIn = false;
        std::int32_t roomId = 0;
        bool seated = false;
        std::int32_t sequence = 0;
        std::unordered_map<std::int32_t, Clock::time_point> pending;
        std::unique_ptr<asio::steady_timer> timer;
        int ticks = 0;
    };

    Player& leaderOf(const Player& player) { return players[static_cast<std::size_t>(player.index / 4 * 4)]; }

    void connectNext()
    {
        if (nextToConnect >= players.size())
            return;
        Player& player = players[nextToConnect++];
        auto socket = std::make_shared<asio::ip::tcp::socket>(io);
        socket->async_connect(endpoint, [this, &player, socket](const std::error_code& error) {
            if (error) {
                ++failures;
                if (failures <= 5)
                    std::cerr << "callbreak-load: connect failed: " << error.message() << "\n";
                connectNext();
                return;
            }
            player.connection = std::make_shared<net::FrameConnection>(std::move(*socket), net::FrameLimits{});
            player.connection->start([this, &player](net::ParamObject message) { receive(player, message); },
                                     [this, &player](std::string_view reason) {
                                         ++dropped;
                                         if (dropped <= 5)
                                             std::cerr << "callbreak-load: player " << player.index << " lost: " << reason << "\n";
                                     });
            net::ParamObject login = protocol::message(protocol::loginRequest);
            login.PutUtfString("zone", "Callbreak");
            login.PutUtfString("user", "load-" + std::to_string(player.index));
            login.PutUtfString("password", "load");
            player.connection->send(login);
        });
    }

    void receive(Player& player, const net::ParamObject& message)
    {
        const std::string type = protocol::typeOf(message);
        if (type == protocol::loginOk) {
            player.loggedIn = true;
            ++loggedIn;
            connectNext();
            Player& leader = leaderOf(player);
            if (&leader == &player) {
                net::ParamObject create = protocol::message(protocol::createRoomRequest);
                protocol::RoomSettings settings;
                settings.name = "load-" + std::to_string(player.index / 4);
                settings.group = "load";
                settings.isGame = true;
                settings.extensionId = "Echo";
                settings.extensionClass = "echo";
                create.PutParamObject("room", protocol::toParamObject(settings));
                player.connection->send(create);
            } else if (leader.roomId != 0) {
                join(player, leader.roomId);
            }
        } else if (type == protocol::roomJoined) {
            player.seated = true;
            ++seated;
            if (&leaderOf(player) == &player) {
                player.roomId = message.GetParamObject("room").value_or(net::ParamObject{}).GetInt("id").value_or(0);
                for (int mate = player.index + 1; mate < player.index + 4 && mate < options.players; ++mate)
                    if (players[static_cast<std::size_t>(mate)].loggedIn)
                        join(players[static_cast<std::size_t>(mate)], player.roomId);
            }
        } else if (type == protocol::extensionResponse) {
            auto sequence = message.GetParamObject("params").value_or(net::ParamObject{}).GetInt("seq");
            auto found = sequence ? player.pending.find(*sequence) : player.pending.end();
            if (found != player.pending.end()) {
                roundTrips.push_back(std::chrono::duration<double, std::micro>(Clock::now() - found->second).count());
                player.pending.erase(found);
            }
        } else if (type == protocol::loginError || type == protocol::roomJoinError || type == protocol::roomCreateError || type == protocol::requestError) {
            ++errors;
            if (errors <= 5)
                std::cerr << "callbreak-load: " << type << ": " << message.GetUtfString("errorMessage").value_or("") << "\n";
        }
    }

    void join(Player& player, std::int32_t roomId)
    {
        player.roomId = roomId;
        net::ParamObject request = protocol::message(protocol::joinRoomRequest);
        request.PutInt("id", roomId);
        player.connection->send(request);
    }

    void watchSeating()
    {
        phaseTimer.expires_after(std::chrono::milliseconds(100));
        phaseTimer.async_wait([this](const std::error_code& error) {
            if (error)
                return;
            const bool allTried = nextToConnect >= players.size();
            if (seated + failures + errors >= players.size() || (allTried && Clock::now() - startedAt > std::chrono::seconds(120)))
                beginMeasuring();
            else
                watchSeating();
        });
    }

    void beginMeasuring()
    {
        seatedAt = Clock::now();
        if (options.serverPid)
            serverMemorySeated = residentKiB(options.serverPid);
        std::mt19937 random(12345);
        const double period = options.rate > 0 ? 1.0 / options.rate : 6.0;
        std::uniform_real_distribution<double> offset(0.0, period);
        for (Player& player : players) {
            if (!player.seated)
                continue;
            player.timer = std::make_unique<asio::steady_timer>(io);
            schedule(player, std::chrono::duration<double>(offset(random)));
        }
        measuringFrom = Clock::now();
        phaseTimer.expires_after(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options.seconds)));
        phaseTimer.async_wait([this](const std::error_code& error) {
            if (error)
                return;
            measuringUntil = Clock::now();
            stopping = true;
            phaseTimer.expires_after(std::chrono::seconds(1));
            phaseTimer.async_wait([this](const std::error_code&) { report(); });
        });
    }

    void schedule(Player& player, std::chrono::duration<double> delay)
    {
        player.timer->expires_after(std::chrono::duration_cast<Clock::duration>(delay));
        player.timer->async_wait([this, &player](const std::error_code& error) {
            if (error || stopping || !player.connection->isOpen())
                return;
            tick(player);
        });
    }

    void tick(Player& player)
    {
        const double period = options.rate > 0 ? 1.0 / options.rate : 6.0;
        const int ticksPerKeepAlive = std::max(1, static_cast<int>(6.0 / period));
        if (options.rate > 0) {
            net::ParamObject params;
            params.PutInt("seq", ++player.sequence);
            net::ParamObject request = protocol::message(protocol::extensionRequest);
            request.PutUtfString("cmd", "echo");
            request.PutParamObject("params", params);
            player.pending[player.sequence] = Clock::now();
            player.connection->send(request);
            ++sent;
        }
        if (++player.ticks % ticksPerKeepAlive == 0) {
            net::ParamObject keepAlive;
            keepAlive.PutInt("x", 0);
            net::ParamObject message = protocol::message(protocol::objectMessageRequest);
            message.PutParamObject("params", keepAlive);
            player.connection->send(message);
            ++keepAlives;
        }
        schedule(player, std::chrono::duration<double>(period));
    }

    double percentile(double fraction)
    {
        if (roundTrips.empty())
            return 0;
        std::size_t at = std::min(roundTrips.size() - 1, static_cast<std::size_t>(fraction * static_cast<double>(roundTrips.size())));
        std::nth_element(roundTrips.begin(), roundTrips.begin() + static_cast<std::ptrdiff_t>(at), roundTrips.end());
        return roundTrips[at];
    }

    void report()
    {
        const double seatingSeconds = std::chrono::duration<double>(seatedAt - startedAt).count();
        const double measuredSeconds = std::chrono::duration<double>(measuringUntil - measuringFrom).count();
        std::size_t open = 0;
        for (const Player& player : players)
            if (player.connection && player.connection->isOpen())
                ++open;
        std::printf("players asked          %d\n", options.players);
        std::printf("logged in              %zu\n", loggedIn);
        std::printf("seated (4 to a room)   %zu in %.2f s\n", seated, seatingSeconds);
        std::printf("still connected at end %zu\n", open);
        std::printf("connect failures       %zu, errors %zu, dropped %zu\n", failures, errors, dropped);
        std::printf("requests sent          %zu over %.2f s (%.0f/s), keep-alives %zu\n", sent, measuredSeconds, static_cast<double>(sent) / measuredSeconds, keepAlives);
        std::printf("responses received     %zu (%.0f/s)\n", roundTrips.size(), static_cast<double>(roundTrips.size()) / measuredSeconds);
        const double p50 = percentile(0.50);
        const double p99 = percentile(0.99);
        const double worst = roundTrips.empty() ? 0 : *std::max_element(roundTrips.begin(), roundTrips.end());
        std::printf("round trip             p50 %.3f ms, p99 %.3f ms, max %.3f ms\n", p50 / 1000, p99 / 1000, worst / 1000);
        if (options.serverPid && seated > 0)
            std::printf("server memory          %ld KiB before, %ld KiB seated: %.2f KiB per connection\n", serverMemoryBefore, serverMemorySeated,
                        static_cast<double>(serverMemorySeated - serverMemoryBefore) / static_cast<double>(seated));
        for (Player& player : players)
            if (player.connection)
                player.connection->close();
        io.stop();
    }

    asio::io_context& io;
    Options options;
    std::vector<Player> players;
    asio::steady_timer phaseTimer;
    asio::ip::tcp::endpoint endpoint;
    std::size_t nextToConnect = 0;
    std::size_t loggedIn = 0;
    std::size_t seated = 0;
    std::size_t failures = 0;
    std::size_t errors = 0;
    std::size_t dropped = 0;
    std::size_t sent = 0;
    std::size_t keepAlives = 0;
    bool stopping = false;
    std::vector<double> roundTrips;
    Clock::time_point startedAt, seatedAt, measuringFrom, measuringUntil;
    long serverMemoryBefore = 0;
    long serverMemorySeated = 0;
};

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parse(argc, argv, options)) {
        usage();
        return 2;
    }
    raiseOpenFileLimit();
    asio::io_context io;
    LoadRun run(io, options);
    run.start();
    io.run();
    return 0;
}
