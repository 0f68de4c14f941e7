// callbreak-load: opens many player connections to a game server, logs them
// in, seats them four to a room with the echo extension, and has each send
// extension requests at a steady rate plus the 6 s keep-alive. Reports the
// players held, messages per second, round-trip percentiles and, given the
// server's pid, the server's memory per connection.
#include "net/FrameConnection.h"
#include "net/OpenFileLimit.h"
#include "net/wire/Protocol.h"

#include <algorithm>
#include <atomic>
#include <thread>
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
    // Client threads, each with its own share of the players.
    int threads = 8;
    int serverPid = 0;
    // Players are named load-<prefix>-<n>, so that several runs can share a server.
    std::string prefix = "0";
    // The rooms' group; "games" puts them in everyone's room list.
    std::string group = "load";
};

void usage()
{
    std::cout << "usage: callbreak-load [--host H] [--port P] [--players N] [--rate R] [--seconds S]\n"
                 "                      [--concurrent-connects C] [--threads T]\n"
                 "                      [--server-pid PID] [--prefix NAME] [--group GROUP]\n"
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
            ok = number(options.seconds) && options.seconds > 0 && options.seconds <= 365 * 24 * 3600; // nan and inf fail too
        else if (flag == "--concurrent-connects")
            ok = number(options.concurrentConnects) && options.concurrentConnects > 0;
        else if (flag == "--threads")
            ok = number(options.threads) && options.threads > 0;
        else if (flag == "--group")
            options.group = value;
        else if (flag == "--prefix")
            options.prefix = value;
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

// What one client thread measured.
struct Results {
    std::size_t loggedIn = 0;
    std::size_t seated = 0;
    std::size_t open = 0;
    std::size_t failures = 0;
    std::size_t errors = 0;
    std::size_t dropped = 0;
    std::size_t sent = 0;
    std::size_t keepAlives = 0;
    double seatingSeconds = 0;
    double measuredSeconds = 0;
    std::vector<double> roundTrips;
    // The same round trips by the second of the run they ended in.
    std::vector<std::vector<double>> perSecond;

    void add(Results other)
    {
        loggedIn += other.loggedIn;
        seated += other.seated;
        open += other.open;
        failures += other.failures;
        errors += other.errors;
        dropped += other.dropped;
        sent += other.sent;
        keepAlives += other.keepAlives;
        seatingSeconds = std::max(seatingSeconds, other.seatingSeconds);
        measuredSeconds = std::max(measuredSeconds, other.measuredSeconds);
        roundTrips.insert(roundTrips.end(), other.roundTrips.begin(), other.roundTrips.end());
        if (perSecond.size() < other.perSecond.size())
            perSecond.resize(other.perSecond.size());
        for (std::size_t i = 0; i < other.perSecond.size(); ++i)
            perSecond[i].insert(perSecond[i].end(), other.perSecond[i].begin(), other.perSecond[i].end());
    }
};

// The players [first, first + count) on one io_context; first and count
// are multiples of 4 but for the last share, so rooms never span threads.
class LoadRun {
public:
    LoadRun(asio::io_context& context, Options settings, int first, int count, std::atomic<int>& seatedRuns)
        : io(context), options(std::move(settings)), firstIndex(first), players(static_cast<std::size_t>(count)), phaseTimer(context), runsSeated(seatedRuns)
    {
        for (std::size_t i = 0; i < players.size(); ++i)
            players[i].index = first + static_cast<int>(i);
    }

    Results& results() { return measured; }

    void start()
    {
        startedAt = Clock::now();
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

    Player& leaderOf(const Player& player) { return players[static_cast<std::size_t>(player.index / 4 * 4 - firstIndex)]; }
    Player& at(int index) { return players[static_cast<std::size_t>(index - firstIndex)]; }

    void connectNext()
    {
        if (nextToConnect >= players.size())
            return;
        Player& player = players[nextToConnect++];
        auto socket = std::make_shared<asio::ip::tcp::socket>(io);
        if (endpoint.address().is_loopback() && endpoint.address().is_v4()) {
            // Spread the players over many loopback source addresses: with
            // one, the kernel's search for a free local port gets slow.
            std::error_code error;
            socket->open(asio::ip::tcp::v4(), error);
            const auto source = asio::ip::address_v4((127u << 24) | (static_cast<unsigned>(player.index % 250) + 2u));
            socket->bind({source, 0}, error);
        }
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
            login.PutUtfString("user", "load-" + options.prefix + "-" + std::to_string(player.index));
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
                settings.name = "load-" + options.prefix + "-" + std::to_string(player.index / 4);
                settings.group = options.group;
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
                for (int mate = player.index + 1; mate < player.index + 4 && mate < firstIndex + static_cast<int>(players.size()); ++mate)
                    if (at(mate).loggedIn)
                        join(at(mate), player.roomId);
            }
        } else if (type == protocol::extensionResponse) {
            auto sequence = message.GetParamObject("params").value_or(net::ParamObject{}).GetInt("seq");
            auto found = sequence ? player.pending.find(*sequence) : player.pending.end();
            if (found != player.pending.end()) {
                const auto now = Clock::now();
                const double microseconds = std::chrono::duration<double, std::micro>(now - found->second).count();
                measured.roundTrips.push_back(microseconds);
                const auto second = static_cast<std::size_t>(std::chrono::duration<double>(now - measuringFrom).count());
                if (measured.perSecond.size() <= second)
                    measured.perSecond.resize(second + 1);
                measured.perSecond[second].push_back(microseconds);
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
        ++runsSeated;
        std::mt19937 random(12345);
        const double period = options.rate > 0 ? 1.0 / options.rate : 6.0;
        std::uniform_real_distribution<double> offset(0.0, period);
        // Keep-alives spread over their 6 s as real clients' are, not all in
        // the same second.
        std::uniform_int_distribution<int> keepAlivePhase(0, std::max(1, static_cast<int>(6.0 / period)) - 1);
        for (Player& player : players) {
            if (!player.seated)
                continue;
            player.ticks = keepAlivePhase(random);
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

    void report()
    {
        measured.seatingSeconds = std::chrono::duration<double>(seatedAt - startedAt).count();
        measured.measuredSeconds = std::chrono::duration<double>(measuringUntil - measuringFrom).count();
        measured.loggedIn = loggedIn;
        measured.seated = seated;
        measured.failures = failures;
        measured.errors = errors;
        measured.dropped = dropped;
        measured.sent = sent;
        measured.keepAlives = keepAlives;
        for (Player& player : players) {
            if (player.connection && player.connection->isOpen())
                ++measured.open;
            if (player.connection)
                player.connection->close();
        }
        io.stop();
    }

    asio::io_context& io;
    Options options;
    int firstIndex;
    std::vector<Player> players;
    asio::steady_timer phaseTimer;
    std::atomic<int>& runsSeated;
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
    Results measured;
    Clock::time_point startedAt, seatedAt, measuringFrom, measuringUntil;
};

double percentile(std::vector<double>& values, double fraction)
{
    if (values.empty())
        return 0;
    std::size_t at = std::min(values.size() - 1, static_cast<std::size_t>(fraction * static_cast<double>(values.size())));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at), values.end());
    return values[at];
}

void print(const Options& options, Results& results, long memoryBefore, long memorySeated)
{
    const double seconds = std::max(results.measuredSeconds, 1e-9);
    std::printf("players asked          %d on %d client threads\n", options.players, options.threads);
    std::printf("logged in              %zu\n", results.loggedIn);
    std::printf("seated (4 to a room)   %zu in %.2f s\n", results.seated, results.seatingSeconds);
    std::printf("still connected at end %zu\n", results.open);
    std::printf("connect failures       %zu, errors %zu, dropped %zu\n", results.failures, results.errors, results.dropped);
    std::printf("requests sent          %zu over %.2f s (%.0f/s), keep-alives %zu\n", results.sent, seconds, static_cast<double>(results.sent) / seconds, results.keepAlives);
    std::printf("responses received     %zu (%.0f/s)\n", results.roundTrips.size(), static_cast<double>(results.roundTrips.size()) / seconds);
    const double worst = results.roundTrips.empty() ? 0 : *std::max_element(results.roundTrips.begin(), results.roundTrips.end());
    const double p50 = percentile(results.roundTrips, 0.50);
    const double p99 = percentile(results.roundTrips, 0.99);
    std::printf("round trip             p50 %.3f ms, p99 %.3f ms, max %.3f ms\n", p50 / 1000, p99 / 1000, worst / 1000);
    std::printf("p99 by second (ms)    ");
    for (auto& bucket : results.perSecond)
        if (!bucket.empty())
            std::printf(" %.1f", percentile(bucket, 0.99) / 1000);
    std::printf("\n");
    if (memorySeated > 0 && results.seated > 0)
        std::printf("server memory          %ld KiB before, %ld KiB seated: %.2f KiB per connection\n", memoryBefore, memorySeated,
                    static_cast<double>(memorySeated - memoryBefore) / static_cast<double>(results.seated));
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parse(argc, argv, options)) {
        usage();
        return 2;
    }
    // A player is a descriptor; a little over the players asked for.
    const std::uint64_t wanted = static_cast<std::uint64_t>(options.players) + 32;
    if (net::raiseOpenFileLimit(wanted) < wanted)
        std::fprintf(stderr, "callbreak-load: the open-file limit is below %d players; some will fail to connect\n", options.players);
    const long memoryBefore = options.serverPid ? residentKiB(options.serverPid) : 0;

    const int threads = std::min(options.threads, (options.players + 3) / 4);
    const int share = (options.players / threads + 3) / 4 * 4;
    std::atomic<int> runsSeated = 0;
    std::vector<std::unique_ptr<asio::io_context>> contexts;
    std::vector<std::unique_ptr<LoadRun>> runs;
    for (int first = 0; first < options.players; first += share) {
        contexts.push_back(std::make_unique<asio::io_context>());
        runs.push_back(std::make_unique<LoadRun>(*contexts.back(), options, first, std::min(share, options.players - first), runsSeated));
    }
    std::vector<std::thread> running;
    for (std::size_t i = 0; i < runs.size(); ++i)
        running.emplace_back([&, i] {
            runs[i]->start();
            contexts[i]->run();
        });
    long memorySeated = 0;
    if (options.serverPid) {
        while (runsSeated < static_cast<int>(runs.size()))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        memorySeated = residentKiB(options.serverPid);
    }
    for (std::thread& thread : running)
        thread.join();
    Results total;
    for (auto& run : runs)
        total.add(std::move(run->results()));
    print(options, total, memoryBefore, memorySeated);
    return 0;
}
