// The open live leaderboard streams. Each change of the top is encoded once
// for each limit, and the very same bytes are queued on every stream that
// shows it. Every keep-alive interval each stream is looked at: an idle one
// gets a comment line, one whose session has ended gets a last event saying
// so and closes, and one that has taken nothing for a whole interval, or
// whose backlog passes a bound, is cut off.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "backend/ApiRoutes.h"
#include "backend/BackendCore.h"

namespace backendserver {

using SharedBytes = std::shared_ptr<const std::string>;

// One version of the top as every stream sends it: the whole event, framed
// as an HTTP chunk, for each limit. A limit whose event did not change
// keeps the very same text as the version before.
struct EncodedTop {
    std::uint64_t version = 0;
    std::array<SharedBytes, liveLimit> events; // [limit - 1]
};

class LiveStreams;

// A stream as the registry drives it: its queue and its bookkeeping. The
// connection under it writes and closes. Every call runs on the thread of
// the stream's connection.
class LiveStream {
public:
    explicit LiveStream(std::size_t ioThread) : thread(ioThread) {}
    virtual ~LiveStream() = default;

    // Queues `bytes` (framed for the wire); a backlog past the bound cuts
    // the stream off instead.
    void send(SharedBytes bytes);
    // Sends `bytes` last, then closes.
    void finish(SharedBytes bytes);
    // Queues this version's event unless the stream sends that already.
    void offer(const EncodedTop& top);

protected:
    // The connection's side: start writing `bytes`, whose owner keeps them
    // until writeDone(); close the connection now.
    virtual void startWrite(const SharedBytes& bytes) = 0;
    virtual void close() = 0;
    // To be called when the write that startWrite() began has ended.
    void writeDone(bool ok);

private:
    friend class LiveStreams;

    std::size_t thread;
    // Set while the registry knows the stream.
    LiveStreams* registry = nullptr;
    std::size_t slot = 0;
    LiveQueryStart query;

    std::vector<SharedBytes> pending;
    std::size_t pendingBytes = 0;
    SharedBytes inFlight;
    SharedBytes lastEvent;
    std::uint64_t version = 0;
    bool finishing = false;
    // The registry's tick count when the last bytes were queued and when
    // the write under way began.
    std::uint64_t lastSentTick = 0;
    std::uint64_t writeStartedTick = 0;
};

class LiveStreams {
public:
    struct Settings {
        std::chrono::milliseconds keepAliveInterval{15000};
        // Bytes a stream may have queued behind the write under way.
        std::size_t backlogBytes = 64 * 1024;
    };

    // One I/O thread each context, all running until stop(); `workers` run
    // the session checks.
    LiveStreams(BackendCore& core, Settings settings, std::vector<boost::asio::io_context*> threads,
                boost::asio::thread_pool& workers);
    ~LiveStreams();

    // Hears the leaderboard's changes and starts the keep-alive ticks.
    void start();
    // Stops the changes and ticks and closes every stream; waits for each
    // thread to have done so. Streams opened later are closed at once.
    void stop();

    // A place for one more stream of `uid`, or the refusal to answer. The
    // place is the stream's until it closes.
    std::optional<Reply> reserve(const std::string& uid);
    // On the stream's thread: registers it with its reserved place and
    // sends it the current top. False when stopping (the place is given
    // back; the caller closes the connection).
    bool open(LiveStream& stream, LiveQueryStart query);
    // On the stream's thread, when its connection closes.
    void closed(LiveStream& stream);
    // Gives back a place that reserve() took for a stream never opened.
    void release(const std::string& uid);

    static constexpr int streamsPerUser = 4;

private:
    struct Thread {
        boost::asio::io_context* io = nullptr;
        std::optional<boost::asio::steady_timer> ticker;
        std::vector<LiveStream*> streams;
        std::uint64_t tickCount = 0;
        bool stopping = false;
    };

    void publish(std::shared_ptr<const LeaderboardFeed::Snapshot> snapshot);
    std::shared_ptr<const EncodedTop> latest();
    void scheduleTick(std::size_t thread);
    void tick(std::size_t thread);
    // Ends the streams on `thread` whose sessions storage no longer holds.
    void endInvalidSessions(std::size_t thread, const std::vector<std::string>& invalidHashes);
    friend class LiveStream;

    BackendCore& core;
    Settings settings;
    boost::asio::thread_pool& workers;
    std::vector<Thread> threads;

    std::mutex latestMutex;
    std::shared_ptr<const EncodedTop> latestTop;

    std::mutex placesMutex;
    std::unordered_map<std::string, int> streamsByUser;
};

} // namespace backendserver
