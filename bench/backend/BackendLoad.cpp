// Load on a running callbreak-server's backend, for the figures that need
// many connections at once:
//
//   backend_load streams --port P [--write-port Q] [--streams N] [--changes K] [--pid PID]
//     opens N live leaderboard streams on P (guests of their own, four
//     streams each), then makes K new leaders through Q (P by default; the
//     port of a second process on the same PostgreSQL database measures the
//     way between processes) and reports how long each change took to reach
//     each stream, and to reach the last one. With --pid, the server's
//     memory, threads and CPU time around it.
//
//   backend_load idle --port P [--connections N] [--requests R] [--pid PID]
//     the latency of R requests from one client alone, then again while N
//     other connections stay open and idle after a request each.
//
// A few threads (--client-threads, 4) carry every connection of the tool,
// so that its own work stays small next to the server's.
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using asio::ip::tcp;
using Clock = std::chrono::steady_clock;

// A write port of 0 means the same port as the streams, and a pid of 0 means that no process
// figures are read.
struct Options {
    std::string mode;
    int port = 0;
    int writePort = 0;
    int streams = 10'000;
    int changes = 50;
    int connections = 5'000;
    int requests = 2'000;
    int pid = 0;
    int clientThreads = 4;
};

std::optional<Options> parse(int argc, char** argv)
{
    if (argc < 2)
        return std::nullopt;
    Options options;
    options.mode = argv[1];
    if (options.mode != "streams" && options.mode != "idle")
        return std::nullopt;
    // The flags point straight into the local options, which are copied out only at the end.
    std::map<std::string, int*> flags{{"--port", &options.port},        {"--write-port", &options.writePort},
                                      {"--streams", &options.streams},  {"--changes", &options.changes},
                                      {"--connections", &options.connections}, {"--requests", &options.requests},
                                      {"--pid", &options.pid}, {"--client-threads", &options.clientThreads}};
    for (int i = 2; i + 1 < argc; i += 2) {
        auto flag = flags.find(argv[i]);
        if (flag == flags.end())
            return std::nullopt;
        *flag->second = std::atoi(argv[i + 1]);
    }
    // The program name, the mode and complete flag pairs make argc even. With "idle --port 8080
    // --pid" it is 5, so the flag without a value is refused here after the loop has passed over
    // it. A port that is not a number becomes 0 through atoi and is refused too.
    if (argc % 2 != 0 || options.port <= 0)
        return std::nullopt;
    // Filled in after all flags are read, so the order of --port and --write-port does not matter.
    if (options.writePort == 0)
        options.writePort = options.port;
    return options;
}

// What /proc tells of the server process.
struct ProcessFigures {
    long rssKiB = 0;
    long threads = 0;
    // User and system time together since the process started, so the cost of a phase is the
    // difference between two readings.
    double cpuSeconds = 0;
};

// Without a pid there are no figures, and the callers then leave out the lines that depend on
// them.
std::optional<ProcessFigures> processFigures(int pid)
{
    if (pid <= 0)
        return std::nullopt;
    ProcessFigures figures;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:"))
            figures.rssKiB = std::atol(line.c_str() + 6);
        else if (line.starts_with("Threads:"))
            figures.threads = std::atol(line.c_str() + 8);
    }
    std::ifstream statFile("/proc/" + std::to_string(pid) + "/stat");
    // The command name stands in parentheses and may itself contain spaces or parentheses, so the
    // search takes the last one. Adding 2 skips it and the space after it.
    std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
    // The fields after the command's closing parenthesis; utime and stime
    // are the 12th and 13th of them.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    long ticks = 0;
    for (int i = 1; i <= 13 && fields >> field; ++i)
        if (i >= 12)
            ticks += std::atol(field.c_str());
    // The kernel counts in clock ticks. At 100 ticks a second, 250 user and 50 system ticks give
    // 3.00 seconds.
    figures.cpuSeconds = static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
    return figures;
}

void printFigures(const char* when, const std::optional<ProcessFigures>& figures)
{
    if (figures)
        std::printf("server %s: %ld KiB resident, %ld threads, %.2f s CPU\n", when, figures->rssKiB, figures->threads,
                    figures->cpuSeconds);
}

// A blocking keep-alive HTTP client for the requests around the measure.
class Client {
public:
    explicit Client(int port) : socket(io) { socket.connect({asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)}); }

    // Sends one request and blocks until the whole answer is read. HTTP/1.1 keeps the connection
    // open by default, so the next call uses the same socket. The body is sent only with verbs
    // other than GET. Network errors are thrown and end up in main.
    http::response<http::string_body> request(http::verb verb, const std::string& target, const std::string& token = "",
                                              const std::string& body = "")
    {
        http::request<http::string_body> request{verb, target, 11};
        request.set(http::field::host, "127.0.0.1");
        if (!token.empty())
            request.set(http::field::authorization, "Bearer " + token);
        if (verb != http::verb::get) {
            request.set(http::field::content_type, "application/json");
            request.body() = body;
            // Sets Content-Length from the body, so it has to come after the body is assigned.
            request.prepare_payload();
        }
        http::write(socket, request);
        http::response<http::string_body> response;
        http::read(socket, buffer, response);
        return response;
    }

private:
    // Declared before the socket, which is built on it and must be destroyed first.
    asio::io_context io;
    tcp::socket socket;
    // Kept between requests because a read may take in bytes beyond the end of one answer, and
    // those belong to the next.
    boost::beast::flat_buffer buffer;
};

struct Guest {
    std::string uid;
    std::string token;
};

Guest signIn(Client& client)
{
    auto answer = nlohmann::json::parse(client.request(http::verb::post, "/v1/auth/anonymous", "", "{}").body());
    return {answer["uid"], answer["token"]};
}

// Takes its values by copy, since sorting must not disturb the caller's samples. The index is the
// fraction of the count, rounded down and held to the last element: with 10 samples, 0.5 gives
// index 5, the sixth smallest, and 1.0 gives 10, which becomes 9, the maximum.
double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(fraction * static_cast<double>(values.size())))];
}

void printLatencies(const char* what, const std::vector<double>& milliseconds)
{
    std::printf("%s: p50 %.2f ms, p99 %.2f ms, max %.2f ms (%zu samples)\n", what, percentile(milliseconds, 0.5),
                percentile(milliseconds, 0.99), percentile(milliseconds, 1.0), milliseconds.size());
}

// Many open connections on a few threads (lanes). Each connection reads
// into its lane's buffer when the socket says it has bytes, so an open
// connection costs the tool little more than its descriptor.
class Connections {
public:
    // The lanes are created at their final number, at least one, and never added to, because
    // connections and threads keep references to them.
    Connections(int port, int laneCount)
        : endpoint(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)),
          lanes(static_cast<std::size_t>(std::max(laneCount, 1)))
    {
    }
    // Destroying a std::thread that is still joinable ends the program, so the lanes are stopped
    // here on every way out.
    ~Connections() { stop(); }

    // Connects and sends `request`; `onBytes` sees what arrives, on the
    // connection's lane.
    void open(std::string request, std::function<void(std::string_view)> onBytes)
    {
        // Connections go round the lanes in turn: with four lanes, numbers 0, 4 and 8 share the
        // first. The list has no lock, so open must be called from one thread only.
        Lane& lane = lanes[all.size() % lanes.size()];
        auto connection = std::make_shared<Connection>(lane);
        connection->socket.connect(endpoint);
        asio::write(connection->socket, asio::buffer(request));
        // Connecting and sending block the caller. Only afterwards does the socket become
        // non-blocking, so that a read on the lane cannot hold up the lane's other connections.
        connection->socket.non_blocking(true);
        connection->onBytes = std::move(onBytes);
        all.push_back(connection);
        // The first wait is started on the lane's own thread, so from here on only that thread
        // touches the socket and calls onBytes.
        asio::post(lane.io, [this, connection] { waitForBytes(connection); });
    }

    void run()
    {
        for (Lane& lane : lanes)
            lane.thread = std::thread([&lane] {
                // Without the work guard, run() would return at once on a lane that has no
                // connection yet.
                auto work = asio::make_work_guard(lane.io);
                lane.io.run();
            });
    }

    // Stopping abandons the pending waits and then joins the thread. A second call finds nothing
    // to join, so the explicit call and the one in the destructor can both happen. It must not be
    // called from a lane, which would be joining itself.
    void stop()
    {
        for (Lane& lane : lanes) {
            lane.io.stop();
            if (lane.thread.joinable())
                lane.thread.join();
        }
    }

    int closedCount() const { return closed.load(); }

private:
    struct Lane {
        asio::io_context io;
        // Shared by all connections of the lane. That works because a lane has one thread, and
        // each handler is done with the bytes before the next one runs.
        std::array<char, 64 * 1024> buffer{};
        std::thread thread;
    };
    struct Connection {
        explicit Connection(Lane& home) : lane(home), socket(home.io) {}
        Lane& lane;
        tcp::socket socket;
        std::function<void(std::string_view)> onBytes;
    };

    // Waits for readability without lending a buffer, then reads once and waits again. The handler
    // holds a shared pointer, so the connection outlives the wait.
    void waitForBytes(const std::shared_ptr<Connection>& connection)
    {
        connection->socket.async_wait(tcp::socket::wait_read, [this, connection](const boost::system::error_code& error) {
            if (error)
                return;
            auto& buffer = connection->lane.buffer;
            boost::system::error_code readError;
            std::size_t size = connection->socket.read_some(asio::buffer(buffer), readError);
            // The socket can be reported readable and still have nothing to give, which is no
            // failure, so it just waits again.
            if (readError == asio::error::would_block)
                return waitForBytes(connection);
            // Covers the server's end of stream as well as real errors. The connection is counted
            // once, as no new wait is started for it.
            if (readError) {
                ++closed;
                return;
            }
            // The view is valid only during this call, because the next read on this lane
            // overwrites the buffer.
            connection->onBytes(std::string_view(buffer.data(), size));
            waitForBytes(connection);
        });
    }

    tcp::endpoint endpoint;
    std::vector<Lane> lanes;
    // Declared after the lanes, so this list lets go of its connections while the io contexts
    // their sockets belong to still exist.
    std::vector<std::shared_ptr<Connection>> all;
    std::atomic<int> closed{0};
};

// Each connection takes a descriptor, and the usual soft limit is far below thousands. A process
// may raise its soft limit up to the hard one without privileges.
void raiseDescriptorLimit()
{
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
}

std::string liveQuery(const std::string& token)
{
    return "GET /v1/db/Users?orderBy=xp&limitToLast=10 HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: text/event-stream\r\n"
           "Authorization: Bearer " +
           token + "\r\n\r\n";
}

int measureStreams(const Options& options)
{
    Client streamSide(options.port);
    Client writeSide(options.writePort);
    std::vector<Guest> guests;
    // Rounds up, so a last group of fewer than four streams still has a guest: 10 streams need 3
    // guests, and stream 9 uses guest 9 / 4 = 2.
    for (int i = 0; i < (options.streams + 3) / 4; ++i)
        guests.push_back(signIn(streamSide));
    const Guest leader = signIn(writeSide);
    std::printf("%zu guests signed in\n", guests.size());

    // Each stream looks for the current leader's xp in what it receives.
    struct Seen {
        // Touched only by the stream's own lane, so it is updated before the mutex is taken.
        std::string tail; // the end of what came before, where a match may begin
        int change = -1;   // the last change this stream saw
        bool opened = false;
    };
    // Guards the counters, the wanted text, the start time and the delays, which the lanes and
    // this thread share.
    std::mutex mutex;
    std::condition_variable progress;
    int openedCount = 0;
    int seenCount = 0;
    int currentChange = -1;
    std::string wanted;
    Clock::time_point changeStart;
    std::vector<double> delays;
    double lastDelay = 0;
    // Sized once and never grown, because callbacks on several lanes use its elements at the same
    // time.
    std::vector<Seen> seen(options.streams);

    const auto before = processFigures(options.pid);
    printFigures("before the streams", before);
    // Declared after everything its callbacks capture by reference. On an early return it is
    // destroyed first, which joins the lanes before that state disappears.
    Connections connections(options.port, options.clientThreads);
    connections.run();
    const auto openingStart = Clock::now();
    for (int i = 0; i < options.streams; ++i) {
        connections.open(liveQuery(guests[i / 4].token), [&, i](std::string_view bytes) {
            Seen& stream = seen[i];
            std::string text = stream.tail + std::string(bytes);
            // Keeps the last 40 characters so that text split between two reads is found: if
            // "xp":50 ends one read and 001 begins the next, the joined text holds the whole
            // number. "event: value" has 12 characters and the wanted text is 5 plus the digits,
            // so 40 is enough for both.
            stream.tail = text.substr(text.size() > 40 ? text.size() - 40 : 0);
            std::lock_guard lock(mutex);
            if (!stream.opened && text.find("event: value") != std::string::npos) {
                stream.opened = true;
                ++openedCount;
                progress.notify_all();
            }
            // Counts a stream once per change, even if the kept tail shows it the same text again.
            // While the streams open, the wanted text is empty and nothing is counted.
            if (stream.change != currentChange && !wanted.empty() && text.find(wanted) != std::string::npos) {
                stream.change = currentChange;
                // Taken under the mutex, so when the count reaches the number of streams, this
                // holds the delay of the last one. The time spent waiting for the mutex is part of
                // it.
                lastDelay = std::chrono::duration<double, std::milli>(Clock::now() - changeStart).count();
                delays.push_back(lastDelay);
                ++seenCount;
                progress.notify_all();
            }
        });
    }
    {
        std::unique_lock lock(mutex);
        if (!progress.wait_for(lock, std::chrono::seconds(60), [&] { return openedCount == options.streams; })) {
            std::fprintf(stderr, "only %d of %d streams opened (%d closed)\n", openedCount, options.streams,
                         connections.closedCount());
            return 1;
        }
    }
    std::printf("%d streams open after %.1f s\n", options.streams,
                std::chrono::duration<double>(Clock::now() - openingStart).count());
    const auto opened = processFigures(options.pid);
    printFigures("with the streams open", opened);
    // Resident memory gained while opening, spread over the streams: 40,000 KiB more with 10,000
    // streams is 4.0 KiB each.
    if (before && opened)
        std::printf("memory per stream: %.1f KiB\n",
                    static_cast<double>(opened->rssKiB - before->rssKiB) / options.streams);

    // A new leader each change, above every xp stored before: the current
    // leader's xp plus one (a profile's xp is a 32-bit whole number).
    long long base = 1;
    // Parsing with exceptions off gives a value that is not an array when the text is no JSON.
    // Then, or with an empty list, the base stays 1. With a top xp of 49,999 the changes write
    // 50,000, 50,001 and so on.
    const auto top = nlohmann::json::parse(
        writeSide.request(http::verb::get, "/v1/db/Users?orderBy=xp&limitToLast=1", leader.token).body(), nullptr, false);
    if (top.is_array() && !top.empty() && top[0]["value"]["xp"].is_number_integer())
        base = top[0]["value"]["xp"].get<long long>() + 1;
    std::vector<double> lastDelays;
    for (int change = 0; change < options.changes; ++change) {
        const long long xp = base + change;
        {
            // All of this is set before the save, so no stream can receive the new leader while
            // the old text is still wanted. The lock is released before the request, since the
            // lanes need it to record arrivals while the save is under way.
            std::lock_guard lock(mutex);
            currentChange = change;
            wanted = "\"xp\":" + std::to_string(xp);
            seenCount = 0;
            changeStart = Clock::now();
        }
        auto answer = writeSide.request(http::verb::put, "/v1/db/Users/" + leader.uid, leader.token,
                                        nlohmann::json{{"name", "leader"}, {"xp", xp}}.dump());
        if (answer.result_int() != 200) {
            std::fprintf(stderr, "the save failed: %d %s\n", answer.result_int(), answer.body().c_str());
            return 1;
        }
        std::unique_lock lock(mutex);
        // Every stream must have seen this change before the next begins, so the count and the
        // delays belong to one change.
        if (!progress.wait_for(lock, std::chrono::seconds(30), [&] { return seenCount == options.streams; })) {
            std::fprintf(stderr, "change %d reached only %d of %d streams\n", change, seenCount, options.streams);
            return 1;
        }
        // Read while the lock from the wait is still held.
        lastDelays.push_back(lastDelay);
    }
    const auto after = processFigures(options.pid);
    printLatencies("a change to each stream", delays);
    printLatencies("a change to the last stream", lastDelays);
    printFigures("after the changes", after);
    // The difference in CPU seconds, turned into milliseconds and divided by the changes: 0.5 s
    // over 50 changes is 10 ms each.
    if (opened && after)
        std::printf("server CPU per change (the save, the query and the fan-out): %.2f ms\n",
                    (after->cpuSeconds - opened->cpuSeconds) * 1000 / options.changes);
    connections.stop();
    return 0;
}

// Sends each request only after the previous answer has been read in full, so the figures are pure
// round trips without queueing behind one another.
std::vector<double> requestLatencies(Client& client, int requests)
{
    std::vector<double> milliseconds;
    for (int i = 0; i < requests; ++i) {
        auto start = Clock::now();
        client.request(http::verb::get, "/v1/config");
        milliseconds.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return milliseconds;
}

// The run alone comes first, before any other connection is opened. Both runs use the same client
// and connection, so what differs between them is the idle connections.
int measureIdle(const Options& options)
{
    Client client(options.port);
    printLatencies("requests alone", requestLatencies(client, options.requests));
    printFigures("before the idle connections", processFigures(options.pid));
    Connections connections(options.port, options.clientThreads);
    connections.run();
    // Declared before the wait below but after the connections; the callbacks on the lanes share
    // it with this thread to count arrivals.
    std::mutex mutex;
    std::condition_variable progress;
    int answered = 0;
    for (int i = 0; i < options.connections; ++i) {
        connections.open("GET /v1/config HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", [&](std::string_view) {
            std::lock_guard lock(mutex);
            ++answered;
            progress.notify_all();
        });
    }
    {
        std::unique_lock lock(mutex);
        progress.wait_for(lock, std::chrono::seconds(60), [&] { return answered >= options.connections; });
    }
    std::printf("%d connections answered once and idle\n", options.connections);
    printFigures("with the idle connections", processFigures(options.pid));
    printLatencies("requests beside them", requestLatencies(client, options.requests));
    // Read after the second run, so it includes connections that ended while the latencies were
    // being measured.
    std::printf("idle connections the server closed meanwhile: %d\n", connections.closedCount());
    return 0;
}

} // namespace

// Returns 2 for wrong arguments, 1 for a failed measurement and 0 otherwise.
int main(int argc, char** argv)
{
    auto options = parse(argc, argv);
    if (!options) {
        std::fprintf(stderr, "usage: backend_load streams --port P [--write-port Q] [--streams N] [--changes K] [--pid PID]\n"
                             "       backend_load idle --port P [--connections N] [--requests R] [--pid PID]\n"
                             "  either with --client-threads T (4)\n");
        return 2;
    }
    // Has to come before the first connection is opened, because both modes may need more
    // descriptors than the soft limit allows.
    raiseDescriptorLimit();
    // Connecting, reading and parsing report failure by throwing, so one handler here turns all of
    // them into a message and an exit code.
    try {
        return options->mode == "streams" ? measureStreams(*options) : measureIdle(*options);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "backend_load: %s\n", error.what());
        return 1;
    }
}
