// callbreak-load: opens many player connections to a game server, logs them
// in and seats them four to a room. With the echo extension each sends
// extension requests at a steady rate plus the 6 s keep-alive; with --play
// the four play Callbreak matches against each other, one after another,
// each answering at once. Reports the players held, messages (or matches)
// per second, latency percentiles and, given the server's pid, the
// server's memory per connection and its processor time.
#include "TablePlay.h"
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
#include <iterator>
#include <optional>
#include <sstream>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include <unistd.h>

namespace {

namespace protocol = net::protocol;
using Clock = std::chrono::steady_clock;

// Filled in by parse() and then copied into each LoadRun, so the client threads share no settings.
struct Options {
    std::string host = "127.0.0.1";
    std::uint16_t port = 9933;
    int players = 1000;
    double rate = 1.0; // extension requests per player per second; 0 holds with keep-alives only
    double seconds = 10.0;
    // Counts for each client thread by itself: 200 with 8 threads allows up to 1600 connects under
    // way at once.
    int concurrentConnects = 200;
    // Client threads, each with its own share of the players.
    int threads = 8;
    // 0 leaves the server's memory and processor time unmeasured.
    int serverPid = 0;
    // Players are named load-<prefix>-<n>, so that several runs can share a server.
    std::string prefix = "0";
    // The rooms' group; "games" puts them in everyone's room list.
    std::string group = "load";
    // Play Callbreak matches instead of echoing, each card this long after
    // its turn starts (0: at once).
    bool play = false;
    double think = 0;
};

void usage()
{
    std::cout << "usage: callbreak-load [--host H] [--port P] [--players N] [--rate R] [--seconds S]\n"
                 "                      [--concurrent-connects C] [--threads T]\n"
                 "                      [--server-pid PID] [--prefix NAME] [--group GROUP] [--play [--think S]]\n"
                 "The server must accept the players' logins: start it with --accept-any-login.\n"
                 "--play: four players to a Callbreak room play match after match (--rate is not used),\n"
                 "each card --think seconds after its turn starts (default 0: at once);\n"
                 "start the server with --fill-wait 600 --computer-think 0 --trick-pause 0 --round-pause 0\n"
                 "so that no computer player takes a seat and nothing paces the match.\n";
}

// Reads the flags as pairs of name and value, except --play, which stands alone. Flags not given
// keep their defaults, and a repeated one takes its last value. False makes main print the usage
// and exit with 2; --help goes the same way.
bool parse(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        std::string_view flag = argv[i];
        if (flag == "--play") {
            options.play = true;
            continue;
        }
        // A flag in last place has no value after it, so it must end here, before the next step
        // reads past the arguments.
        if (flag == "--help" || i + 1 >= argc)
            return false;
        std::string_view value = argv[++i];
        // Accepts a value only when the whole of it is a number that fits the field: "12x" leaves
        // a rest unread, and 70000 is too large for the 16-bit port, so both fail.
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
        else if (flag == "--think")
            ok = number(options.think) && options.think >= 0 && options.think <= 60;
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
    // The number follows the label after some blanks, which stol skips, and it stops at the unit
    // behind the number. When the process is gone the file does not open, no line is read and the
    // result is 0.
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

// A process's processor time (user and system) in seconds, from /proc; 0
// when unknown.
double processorSeconds(int pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The fields after the command's closing parenthesis: state is field 3,
    // utime 14 and stime 15.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos)
        return 0;
    // Steps over the parenthesis and the blank behind it, so that the first field read is number
    // 3. The search runs from the end because the command's own name may hold blanks and
    // parentheses.
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double ticks = 0;
    for (int number = 3; number <= 15 && fields >> field; ++number)
        if (number >= 14)
            ticks += std::stod(field);
    // The kernel counts in clock ticks: at 100 ticks a second, a utime of 250 and an stime of 50
    // make 3.0 seconds.
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// What one client thread measured.
struct Results {
    std::size_t loggedIn = 0;
    // Players seated at least once; later rooms of the same player do not add to it.
    std::size_t seated = 0;
    std::size_t open = 0;
    std::size_t failures = 0;
    // Refused logins, rooms and moves, and failed requests.
    std::size_t errors = 0;
    std::size_t dropped = 0;
    std::size_t sent = 0;
    std::size_t keepAlives = 0;
    std::size_t matches = 0; // --play: matches played to the end while measuring
    double seatingSeconds = 0;
    double measuredSeconds = 0;
    // In microseconds; print() turns them into milliseconds.
    std::vector<double> roundTrips;
    // The same round trips by the second of the run they ended in.
    std::vector<std::vector<double>> perSecond;

    // Counts are summed, but of the times the longest is kept, since the threads run side by side:
    // two runs of 10 s are still 10 s of measuring. The samples are joined one by one because the
    // percentiles of the whole cannot be worked out from those of the parts.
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
        matches += other.matches;
        seatingSeconds = std::max(seatingSeconds, other.seatingSeconds);
        measuredSeconds = std::max(measuredSeconds, other.measuredSeconds);
        roundTrips.insert(roundTrips.end(), other.roundTrips.begin(), other.roundTrips.end());
        // The runs may have samples up to different seconds, so the list grows to the longer one
        // before equal seconds are merged.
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
    // The player list gets its full size here and must never grow or shrink afterwards: the
    // handlers hold references to its elements, and moving them would leave those dangling.
    LoadRun(asio::io_context& context, Options settings, int first, int count, std::atomic<int>& seatedRuns)
        : io(context), options(std::move(settings)), firstIndex(first), players(static_cast<std::size_t>(count)), phaseTimer(context), runsSeated(seatedRuns)
    {
        for (std::size_t i = 0; i < players.size(); ++i)
            players[i].index = first + static_cast<int>(i);
    }

    // Complete only after report() has run, so main reads it once the threads have been joined.
    Results& results() { return measured; }

    // Looks up the host, then only queues work; nothing happens until the caller runs the
    // io_context. From there connectNext() and receive() bring the players in, watchSeating()
    // waits for them, beginMeasuring() starts the timed part, and report() stops the context.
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
        // The first address found serves all players of this run; the others are not tried.
        endpoint = *results.begin();
        // Starts this many chains of connects. A chain goes on to the next player after a login or
        // a failed connect, so no more than this many players are connecting or logging in at
        // once.
        for (int i = 0; i < options.concurrentConnects; ++i)
            connectNext();
        watchSeating();
    }

private:
    // Touched by its run's own thread alone, so nothing in it needs a lock. The index counts
    // across all runs; the place in this run's list is the index less firstIndex.
    struct Player {
        int index = 0;
        std::shared_ptr<net::FrameConnection> connection;
        bool loggedIn = false;
        // The room to leave after the match. In a leader it is also the room the mates are to
        // join, but only while roomFor matches the match they play next.
        std::int32_t roomId = 0;
        bool seated = false;
        std::int32_t sequence = 0;
        // When each unanswered echo request was sent, by its sequence number.
        std::unordered_map<std::int32_t, Clock::time_point> pending;
        std::unique_ptr<asio::steady_timer> timer;
        int ticks = 0;
        // --play: the match under way, the matches played, and when its
        // last "move" went (until the next "setTurn").
        loadplay::TablePlay table;
        int matchesPlayed = 0;
        // Set when the server confirms a room and cleared as soon as the leave request is sent,
        // without waiting for its answer.
        bool inRoom = false;
        std::optional<Clock::time_point> moveSentAt;
        std::unique_ptr<asio::steady_timer> thinking; // --think: the card waits on it
        // The leader's room for its match number `roomFor`.
        int roomFor = -1;
    };

    // The first of each four leads. Player 134 in a run starting at 128 gets 134 / 4 * 4 = 132,
    // which is place 4 in the list. This needs firstIndex to be a multiple of 4, or the place
    // could come out negative.
    Player& leaderOf(const Player& player) { return players[static_cast<std::size_t>(player.index / 4 * 4 - firstIndex)]; }
    Player& at(int index) { return players[static_cast<std::size_t>(index - firstIndex)]; }

    // Takes the next player in line and connects it. When none is left it does nothing, which ends
    // the chain that called it.
    void connectNext()
    {
        if (nextToConnect >= players.size())
            return;
        Player& player = players[nextToConnect++];
        // The handler shares the socket, which keeps it alive until the connect ends and the
        // socket moves into the FrameConnection.
        auto socket = std::make_shared<asio::ip::tcp::socket>(io);
        if (endpoint.address().is_loopback() && endpoint.address().is_v4()) {
            // Spread the players over many loopback source addresses: with
            // one, the kernel's search for a free local port gets slow.
            std::error_code error;
            socket->open(asio::ip::tcp::v4(), error);
            // The last octet runs from 2 for player 0 to 251 for player 249 and then starts over.
            // Port 0 leaves the choice of port to the kernel. Errors here are passed over, since a
            // socket not bound to a source can still connect.
            const auto source = asio::ip::address_v4((127u << 24) | (static_cast<unsigned>(player.index % 250) + 2u));
            socket->bind({source, 0}, error);
        }
        socket->async_connect(endpoint, [this, &player, socket](const std::error_code& error) {
            if (error) {
                ++failures;
                // The first five are printed for each run; all of them are counted.
                if (failures <= 5)
                    std::cerr << "callbreak-load: connect failed: " << error.message() << "\n";
                // Keeps the chain going; without it, each failure would leave one connect fewer
                // under way for the rest of the run.
                connectNext();
                return;
            }
            player.connection = std::make_shared<net::FrameConnection>(std::move(*socket), net::FrameLimits{});
            // Both callbacks hold this run and the player by reference, so the run must outlive
            // them; main keeps the runs until their threads have ended.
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

    // Moves a player on by what the server says: a login leads to a room, a room to its mates and,
    // with --play, to the match. Nothing here waits, as all players of the run share one thread.
    void receive(Player& player, const net::ParamObject& message)
    {
        const std::string type = protocol::typeOf(message);
        if (type == protocol::loginOk) {
            player.loggedIn = true;
            ++loggedIn;
            // The chain moves on at the login already and does not wait for the player to be
            // seated.
            connectNext();
            Player& leader = leaderOf(player);
            if (&leader == &player)
                createRoom(player);
            else
                joinLeader(player);
        } else if (type == protocol::roomJoined) {
            // With --play every new match brings another room, and only the first may count, or
            // watchSeating() would take one player for several.
            if (!player.seated) {
                player.seated = true;
                ++seated;
            }
            player.inRoom = true;
            // The table knows its own turns and cards by this id, so each room gets a new table
            // with the id given there.
            player.table = loadplay::TablePlay(message.GetInt("playerId").value_or(0));
            if (options.play)
                sendExtension(player, "ready", readyParams(player));
            if (&leaderOf(player) == &player) {
                // A missing id becomes 0, which joinLeader() takes as no room yet.
                player.roomId = message.GetParamObject("room").value_or(net::ParamObject{}).GetInt("id").value_or(0);
                player.roomFor = player.matchesPlayed;
                // Mates that logged in before this room existed were held back by joinLeader() and
                // are called in now; those that log in later find the room by themselves. The
                // second bound is for the last room, which may have fewer than four players.
                for (int mate = player.index + 1; mate < player.index + 4 && mate < firstIndex + static_cast<int>(players.size()); ++mate)
                    joinLeader(at(mate));
            }
        } else if (type == protocol::extensionResponse && options.play) {
            play(player, message);
        } else if (type == protocol::extensionResponse) {
            // The number in the reply finds the send time that tick() stored. The entry is then
            // taken out, so a second reply with the same number is not timed again.
            auto sequence = message.GetParamObject("params").value_or(net::ParamObject{}).GetInt("seq");
            auto found = sequence ? player.pending.find(*sequence) : player.pending.end();
            if (found != player.pending.end()) {
                const auto now = Clock::now();
                sample(now, std::chrono::duration<double, std::micro>(now - found->second).count());
                player.pending.erase(found);
            }
        } else if (type == protocol::loginError || type == protocol::roomJoinError || type == protocol::roomCreateError || type == protocol::requestError) {
            ++errors;
            if (errors <= 5)
                std::cerr << "callbreak-load: " << type << ": " << message.GetUtfString("errorMessage").value_or("") << "\n";
        }
    }

    // Notes the room before the server answers, since the leave request after the match needs its
    // number and a mate takes it from nowhere else.
    void join(Player& player, std::int32_t roomId)
    {
        player.roomId = roomId;
        net::ParamObject request = protocol::message(protocol::joinRoomRequest);
        request.PutInt("id", roomId);
        player.connection->send(request);
    }

    // Asks for a room named after the prefix, the group of four and the match, so that no two
    // rooms of a run share a name. With the default prefix, leader 132 in its second match asks
    // for "load-0-33-1_0".
    void createRoom(Player& leader)
    {
        net::ParamObject create = protocol::message(protocol::createRoomRequest);
        protocol::RoomSettings settings;
        // A quick-match name: its table type, 0, after the only "_".
        settings.name = "load-" + options.prefix + "-" + std::to_string(leader.index / 4) + "-" + std::to_string(leader.matchesPlayed) + "_0";
        settings.group = options.group;
        settings.isGame = true;
        settings.maxUsers = 4;
        settings.extensionId = options.play ? "Callbreak" : "Echo";
        settings.extensionClass = options.play ? "com.orvexa.callbreak.CallBreakExtension" : "echo";
        create.PutParamObject("room", protocol::toParamObject(settings));
        leader.connection->send(create);
    }

    // A mate joins its leader's room for the match it is to play next, once
    // it is logged in, out of its last room, and that room exists.
    void joinLeader(Player& mate)
    {
        const Player& leader = leaderOf(mate);
        // Called from both sides, so it does not matter who is ready first. A mate done with match
        // 0 waits while the leader's roomFor is still 0, and is called in when the new room sets
        // it to 1. A mate still playing match 0 when that room appears is passed over, and joins
        // by itself when it has finished.
        if (mate.loggedIn && !mate.inRoom && leader.roomFor == mate.matchesPlayed && leader.roomId != 0 && !stopping)
            join(mate, leader.roomId);
    }

    net::ParamObject readyParams(const Player& player)
    {
        net::ParamObject hello;
        hello.PutUtfString("name", "load " + std::to_string(player.index));
        hello.PutUtfString("url", "");
        hello.PutInt("avatarId", player.index % 8);
        return hello;
    }

    // Does not add to the count of requests sent: answerNow() does that for bids and moves, so
    // "ready" stays out of it.
    void sendExtension(Player& player, const std::string& command, const net::ParamObject& params)
    {
        net::ParamObject request = protocol::message(protocol::extensionRequest);
        request.PutUtfString("cmd", command);
        request.PutParamObject("params", params);
        player.connection->send(request);
    }

    // Ends the timing of the last move first and hands the message to the table after that. The
    // order matters: the table may answer the same "setTurn" with a new move, and its start time
    // would otherwise be read and cleared at once.
    void play(Player& player, const net::ParamObject& message)
    {
        const std::string command = message.GetUtfString("cmd").value_or("");
        const net::ParamObject params = message.GetParamObject("params").value_or(net::ParamObject{});
        const auto now = Clock::now();
        // The turn of any seat ends the wait, so the time runs from sending a move to the start of
        // whichever turn comes next.
        if (command == "setTurn" && player.moveSentAt) {
            // Matches start as soon as a room is full, which can be before measuringFrom is set,
            // so turns outside the measured time are not sampled.
            if (measuring)
                sample(now, std::chrono::duration<double, std::micro>(now - *player.moveSentAt).count());
            player.moveSentAt.reset();
        } else if (command == "updateScore") {
            player.moveSentAt.reset(); // the round's last card: a deal and four bids come before the next turn
        } else if (command == "moveRefused") {
            ++errors;
            if (errors <= 5)
                std::cerr << "callbreak-load: move refused: " << params.GetUtfString("reason").value_or("") << "\n";
        }
        if (auto answer = player.table.handle(command, params)) {
            // Bids are sent at once even with --think. Leaving early here cannot miss the end of a
            // match, because a move answers "setTurn" and only "updateScore" can complete one.
            if (answer->command == "move" && options.think > 0)
                return playLater(player, std::move(*answer));
            answerNow(player, *answer);
        }
        if (!player.table.matchOver())
            return;
        // Played out: leave, and begin the next match in a room of its own.
        if (measuring && &leaderOf(player) == &player)
            ++measured.matches;
        // Must be raised before the calls below: the name of the leader's next room and the test
        // in joinLeader() both go by the new number.
        ++player.matchesPlayed;
        player.inRoom = false;
        // The finished table would go on saying that the match is over, and the next message would
        // end it a second time.
        player.table = loadplay::TablePlay();
        net::ParamObject leave = protocol::message(protocol::leaveRoomRequest);
        leave.PutInt("id", player.roomId);
        // Sent ahead of the next create or join request on the same connection, so the player asks
        // to leave the old room before it asks for a new one.
        player.connection->send(leave);
        if (stopping)
            return;
        if (&leaderOf(player) == &player)
            createRoom(player);
        else
            joinLeader(player);
    }

    // The clock starts when the move is really sent, so the --think time is not part of the
    // latency. Bids are counted but not timed.
    void answerNow(Player& player, const loadplay::Answer& answer)
    {
        if (answer.command == "move")
            player.moveSentAt = Clock::now();
        sendExtension(player, answer.command, answer.params);
        ++sent;
    }

    void playLater(Player& player, loadplay::Answer answer)
    {
        if (!player.thinking)
            player.thinking = std::make_unique<asio::steady_timer>(io);
        // Setting the timer again cancels a wait still under way; its handler then gets an error
        // and sends nothing.
        player.thinking->expires_after(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options.think)));
        player.thinking->async_wait([this, &player, answer = std::move(answer)](const std::error_code& error) {
            // Much can change while the card waits: the run may be ending or the connection may be
            // gone.
            if (!error && !stopping && player.connection->isOpen())
                answerNow(player, answer);
        });
    }

    void sample(Clock::time_point now, double microseconds)
    {
        measured.roundTrips.push_back(microseconds);
        // Whole seconds since the measuring began: a reply after 2.7 s goes into bucket 2, and the
        // list grows to three buckets if need be. Seconds without a sample stay as empty buckets.
        const auto second = static_cast<std::size_t>(std::chrono::duration<double>(now - measuringFrom).count());
        if (measured.perSecond.size() <= second)
            measured.perSecond.resize(second + 1);
        measured.perSecond[second].push_back(microseconds);
    }

    // Looks every 100 ms whether seating is over, and sets its own timer again until it is.
    void watchSeating()
    {
        phaseTimer.expires_after(std::chrono::milliseconds(100));
        phaseTimer.async_wait([this](const std::error_code& error) {
            if (error)
                return;
            const bool allTried = nextToConnect >= players.size();
            // Failures and errors count as settled players: 990 seated and 10 failed make up 1000,
            // and the measuring starts. When the sum falls short, it starts anyway once all
            // players have been tried and 120 s have passed since the start.
            if (seated + failures + errors >= players.size() || (allTried && Clock::now() - startedAt > std::chrono::seconds(120)))
                beginMeasuring();
            else
                watchSeating();
        });
    }

    void beginMeasuring()
    {
        seatedAt = Clock::now();
        // Tells main that this run is done with seating; it reads the server's memory when all
        // runs have said so.
        ++runsSeated;
        // A fixed seed, so that the same settings spread the players in the same way each time.
        std::mt19937 random(12345);
        // With echoes a tick is one request; with --play or a rate of 0 ticks only serve the
        // keep-alives and come every 6 s. tick() works out the same period and the two must agree.
        const double period = options.rate > 0 && !options.play ? 1.0 / options.rate : 6.0;
        std::uniform_real_distribution<double> offset(0.0, period);
        // Keep-alives spread over their 6 s as real clients' are, not all in
        // the same second.
        std::uniform_int_distribution<int> keepAlivePhase(0, std::max(1, static_cast<int>(6.0 / period)) - 1);
        for (Player& player : players) {
            if (!player.seated)
                continue;
            // At one request a second the phase is 0 to 5 and each sixth tick sends a keep-alive:
            // a player starting at 4 counts 5, then 6, and sends its first on the second tick.
            player.ticks = keepAlivePhase(random);
            player.timer = std::make_unique<asio::steady_timer>(io);
            // The first tick falls anywhere within one period, so the players do not all send in
            // the same instant.
            schedule(player, std::chrono::duration<double>(offset(random)));
        }
        // No tick can come before this is set, although the timers are already running: their
        // handlers wait until this function has returned to the io_context.
        measuringFrom = Clock::now();
        measuring = true;
        phaseTimer.expires_after(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options.seconds)));
        phaseTimer.async_wait([this](const std::error_code& error) {
            if (error)
                return;
            measuringUntil = Clock::now();
            measuring = false;
            // From here on ticks, new rooms and waiting cards all come to an end.
            stopping = true;
            // Echo replies still on their way get one more second to arrive and are sampled too.
            // Turns are not, since measuring is already off.
            phaseTimer.expires_after(std::chrono::seconds(1));
            phaseTimer.async_wait([this](const std::error_code&) { report(); });
        });
    }

    void schedule(Player& player, std::chrono::duration<double> delay)
    {
        player.timer->expires_after(std::chrono::duration_cast<Clock::duration>(delay));
        player.timer->async_wait([this, &player](const std::error_code& error) {
            // The chain of ticks ends here, at the end of the run or when the connection is lost,
            // because only tick() sets the timer again.
            if (error || stopping || !player.connection->isOpen())
                return;
            tick(player);
        });
    }

    // Sends what is due, one echo request or a keep-alive or both, and sets the timer for the next
    // tick.
    void tick(Player& player)
    {
        const double period = options.rate > 0 && !options.play ? 1.0 / options.rate : 6.0;
        // At two requests a second the period is 0.5 s and every 12th tick sends a keep-alive.
        // With a period above 6 s the division gives 0, so the lower bound of 1 makes every tick
        // send one and keeps the remainder below from dividing by zero.
        const int ticksPerKeepAlive = std::max(1, static_cast<int>(6.0 / period));
        if (options.rate > 0 && !options.play) {
            net::ParamObject params;
            params.PutInt("seq", ++player.sequence);
            net::ParamObject request = protocol::message(protocol::extensionRequest);
            request.PutUtfString("cmd", "echo");
            request.PutParamObject("params", params);
            // The clock is read before the send, so time spent in sending counts as part of the
            // round trip.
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
        // The delay counts from the end of this tick's work, so a busy client sends somewhat less
        // than the rate asked for, never a burst to catch up.
        schedule(player, std::chrono::duration<double>(period));
    }

    // Copies the running counters into the results, closes the connections and ends the run.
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
            // The counters are already copied, so a loss reported because of this closing does not
            // show up as a dropped player.
            if (player.connection)
                player.connection->close();
        }
        // Timers still waiting would keep run() from returning for up to a whole period, and main
        // could not join the thread.
        io.stop();
    }

    asio::io_context& io;
    Options options;
    int firstIndex;
    std::vector<Player> players;
    asio::steady_timer phaseTimer;
    // Raised by every run and read by main while the threads are working, hence atomic.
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
    // Both flags are false during seating. Then measuring turns true, and at the end it turns
    // false as stopping turns true.
    bool stopping = false;
    bool measuring = false;
    Results measured;
    Clock::time_point startedAt, seatedAt, measuringFrom, measuringUntil;
};

// Takes the value at place fraction * size in sorted order, no further than the last: for 0.99,
// 150 values give place 148 and 10 give place 9, the largest. Only that one value is put in its
// sorted place, which is faster than a full sort but changes the order of the caller's list.
double percentile(std::vector<double>& values, double fraction)
{
    if (values.empty())
        return 0;
    std::size_t at = std::min(values.size() - 1, static_cast<std::size_t>(fraction * static_cast<double>(values.size())));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at), values.end());
    return values[at];
}

// The server's processor use over the measured run: its processor seconds
// and the wall-clock seconds they were spent in.
struct ServerUse {
    double processorSeconds = 0;
    double wallSeconds = 0;
};

// The results are not const because percentile() reorders the samples.
void print(const Options& options, Results& results, long memoryBefore, long memorySeated, ServerUse use)
{
    // Keeps the rates below from dividing by zero when no time was measured.
    const double seconds = std::max(results.measuredSeconds, 1e-9);
    std::printf("players asked          %d on %d client threads\n", options.players, options.threads);
    std::printf("logged in              %zu\n", results.loggedIn);
    std::printf("seated (4 to a room)   %zu in %.2f s\n", results.seated, results.seatingSeconds);
    std::printf("still connected at end %zu\n", results.open);
    std::printf("connect failures       %zu, errors %zu, dropped %zu\n", results.failures, results.errors, results.dropped);
    std::printf("requests sent          %zu over %.2f s (%.0f/s), keep-alives %zu\n", results.sent, seconds, static_cast<double>(results.sent) / seconds, results.keepAlives);
    if (options.play)
        std::printf("matches completed      %zu (%.1f/s)\n", results.matches, static_cast<double>(results.matches) / seconds);
    std::printf("%s %zu (%.0f/s)\n", options.play ? "turns timed (move->setTurn)" : "responses received    ", results.roundTrips.size(),
                static_cast<double>(results.roundTrips.size()) / seconds);
    const double worst = results.roundTrips.empty() ? 0 : *std::max_element(results.roundTrips.begin(), results.roundTrips.end());
    const double p50 = percentile(results.roundTrips, 0.50);
    const double p99 = percentile(results.roundTrips, 0.99);
    std::printf("%s p50 %.3f ms, p99 %.3f ms, max %.3f ms\n", options.play ? "move -> next setTurn  " : "round trip            ", p50 / 1000, p99 / 1000, worst / 1000);
    std::printf("p99 by second (ms)    ");
    // Seconds without samples print nothing, so the figures stand for the seconds that had some.
    for (auto& bucket : results.perSecond)
        if (!bucket.empty())
            std::printf(" %.1f", percentile(bucket, 0.99) / 1000);
    std::printf("\n");
    // Both memory readings are 0 without a server pid, and the line is left out. Growing from
    // 10000 to 50000 KiB with 1000 seated gives 40.00 KiB per connection.
    if (memorySeated > 0 && results.seated > 0)
        std::printf("server memory          %ld KiB before, %ld KiB seated: %.2f KiB per connection\n", memoryBefore, memorySeated,
                    static_cast<double>(memorySeated - memoryBefore) / static_cast<double>(results.seated));
    // Goes above 100 % when the server keeps more than one core busy: 15 s of processor time in 10
    // s is 150 %.
    if (use.wallSeconds > 0)
        std::printf("server processor       %.1f s in %.1f s: %.0f %% of one core\n", use.processorSeconds, use.wallSeconds,
                    100 * use.processorSeconds / use.wallSeconds);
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
    // A warning only: the run goes on with as many players as can connect.
    if (net::raiseOpenFileLimit(wanted) < wanted)
        std::fprintf(stderr, "callbreak-load: the open-file limit is below %d players; some will fail to connect\n", options.players);
    // Read before any player connects, so that the growth up to the seated reading can be put down
    // to them.
    const long memoryBefore = options.serverPid ? residentKiB(options.serverPid) : 0;

    // No more threads than rooms: 6 players fill two rooms, one of them in part, so at most two
    // threads are used.
    const int threads = std::min(options.threads, (options.players + 3) / 4);
    // Rounded up to a multiple of 4 to keep rooms whole: 1000 players on 8 threads are 125 each,
    // made 128, and the last run takes the remaining 104.
    const int share = (options.players / threads + 3) / 4 * 4;
    std::atomic<int> runsSeated = 0;
    // Declared before the runs and so destroyed after them: the timers and sockets in a run need
    // their context to the end.
    std::vector<std::unique_ptr<asio::io_context>> contexts;
    std::vector<std::unique_ptr<LoadRun>> runs;
    for (int first = 0; first < options.players; first += share) {
        contexts.push_back(std::make_unique<asio::io_context>());
        runs.push_back(std::make_unique<LoadRun>(*contexts.back(), options, first, std::min(share, options.players - first), runsSeated));
    }
    std::vector<std::thread> running;
    // The index is copied into the thread, since the loop changes it while the threads start.
    for (std::size_t i = 0; i < runs.size(); ++i)
        running.emplace_back([&, i] {
            // Must come before run(), which returns at once when no work is queued.
            runs[i]->start();
            contexts[i]->run();
        });
    long memorySeated = 0;
    ServerUse use;
    auto seatedAt = Clock::now();
    if (options.serverPid) {
        // Every run has to be past its seating, or the memory reading would miss players still on
        // their way in.
        while (runsSeated < static_cast<int>(runs.size()))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        seatedAt = Clock::now();
        memorySeated = residentKiB(options.serverPid);
        // Held as a negative start value, so that adding the later reading leaves the difference:
        // -12.5 and then 20.0 give 7.5 s.
        use.processorSeconds = -processorSeconds(options.serverPid);
    }
    // After this no thread touches the runs any more, so their results can be read without a lock.
    for (std::thread& thread : running)
        thread.join();
    if (options.serverPid) {
        use.processorSeconds += processorSeconds(options.serverPid);
        // Taken right after the second processor reading, so both cover the same stretch,
        // including the last second of waiting for replies.
        use.wallSeconds = std::chrono::duration<double>(Clock::now() - seatedAt).count();
    }
    Results total;
    for (auto& run : runs)
        total.add(std::move(run->results()));
    print(options, total, memoryBefore, memorySeated, use);
    return 0;
}
