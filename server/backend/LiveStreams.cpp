// Live streams: shared encodings, per-thread lists, keep-alive ticks.
#include "backend/LiveStreams.h"

#include <boost/asio/post.hpp>

#include <algorithm>
#include <future>

namespace backendserver {
namespace {

// One chunk of a chunked HTTP body.
std::string chunk(std::string_view text)
{
    constexpr const char* digits = "0123456789abcdef";
    std::string size;
    for (std::size_t left = text.size(); left > 0 || size.empty(); left /= 16)
        size.insert(size.begin(), digits[left % 16]);
    return size + "\r\n" + std::string(text) + "\r\n";
}

const SharedBytes& keepAliveChunk()
{
    static const SharedBytes bytes = std::make_shared<const std::string>(chunk(": keep-alive\n\n"));
    return bytes;
}

// The last event of a stream whose session has ended, and the body's end.
const SharedBytes& sessionEndedChunks()
{
    static const SharedBytes bytes = std::make_shared<const std::string>(
        chunk("event: error\ndata: " +
              Reply::error(401, "unauthenticated", "the session has ended; sign in again").body.dump() + "\n\n") +
        "0\r\n\r\n");
    return bytes;
}

std::shared_ptr<const EncodedTop> encode(const LeaderboardFeed::Snapshot& snapshot, const EncodedTop* previous)
{
    auto top = std::make_shared<EncodedTop>();
    top->version = snapshot.version;
    const auto& answer = snapshot.answer;
    for (int limit = 1; limit <= liveLimit; ++limit) {
        nlohmann::json children = nlohmann::json::array();
        const std::size_t first = answer.size() > static_cast<std::size_t>(limit) ? answer.size() - static_cast<std::size_t>(limit) : 0;
        for (std::size_t i = first; i < answer.size(); ++i)
            children.push_back(answer[i]);
        std::string text = chunk("event: value\ndata: " + children.dump() + "\n\n");
        SharedBytes& event = top->events[static_cast<std::size_t>(limit - 1)];
        const SharedBytes* before = previous ? &previous->events[static_cast<std::size_t>(limit - 1)] : nullptr;
        event = before && **before == text ? *before : std::make_shared<const std::string>(std::move(text));
    }
    return top;
}

} // namespace

void LiveStream::send(SharedBytes bytes)
{
    if (finishing)
        return;
    lastSentTick = registry ? registry->threads[thread].tickCount : 0;
    if (!inFlight) {
        inFlight = std::move(bytes);
        writeStartedTick = lastSentTick;
        startWrite(inFlight);
        return;
    }
    const std::size_t bound = registry ? registry->settings.backlogBytes : 0;
    if (pendingBytes + bytes->size() > bound) {
        close();
        return;
    }
    pendingBytes += bytes->size();
    pending.push_back(std::move(bytes));
}

void LiveStream::finish(SharedBytes bytes)
{
    send(std::move(bytes));
    finishing = true;
    if (!inFlight)
        close();
}

void LiveStream::offer(const EncodedTop& top)
{
    if (top.version <= version)
        return;
    version = top.version;
    const SharedBytes& event = top.events[static_cast<std::size_t>(query.limit - 1)];
    if (event == lastEvent)
        return;
    lastEvent = event;
    send(event);
}

void LiveStream::writeDone(bool ok)
{
    inFlight.reset();
    if (!ok)
        return close();
    if (pending.empty()) {
        if (finishing)
            close();
        return;
    }
    inFlight = std::move(pending.front());
    pending.erase(pending.begin());
    pendingBytes -= inFlight->size();
    writeStartedTick = registry ? registry->threads[thread].tickCount : 0;
    startWrite(inFlight);
}

LiveStreams::LiveStreams(BackendCore& backendCore, Settings chosen, std::vector<boost::asio::io_context*> contexts,
                         boost::asio::thread_pool& pool)
    : core(backendCore), settings(chosen), workers(pool), threads(contexts.size())
{
    for (std::size_t i = 0; i < contexts.size(); ++i)
        threads[i].io = contexts[i];
}

LiveStreams::~LiveStreams() { core.leaderboard().setListener({}); }

void LiveStreams::start()
{
    {
        std::lock_guard lock(latestMutex);
        latestTop = encode(*core.leaderboard().current(), nullptr);
    }
    core.leaderboard().setListener([this](std::shared_ptr<const LeaderboardFeed::Snapshot> snapshot) {
        publish(std::move(snapshot));
    });
    for (std::size_t t = 0; t < threads.size(); ++t) {
        threads[t].ticker.emplace(*threads[t].io);
        scheduleTick(t);
    }
}

void LiveStreams::stop()
{
    core.leaderboard().setListener({});
    for (std::size_t t = 0; t < threads.size(); ++t) {
        std::promise<void> done;
        boost::asio::post(*threads[t].io, [this, t, &done] {
            Thread& thread = threads[t];
            thread.stopping = true;
            thread.ticker.reset();
            while (!thread.streams.empty())
                thread.streams.back()->close();
            done.set_value();
        });
        done.get_future().wait();
    }
}

std::optional<Reply> LiveStreams::reserve(const std::string& uid)
{
    std::lock_guard lock(placesMutex);
    int& mine = streamsByUser[uid];
    if (mine >= streamsPerUser)
        return Reply::error(429, "too-many-streams", "close a live query before opening another");
    ++mine;
    return std::nullopt;
}

void LiveStreams::release(const std::string& uid)
{
    std::lock_guard lock(placesMutex);
    if (auto mine = streamsByUser.find(uid); mine != streamsByUser.end() && --mine->second <= 0)
        streamsByUser.erase(mine);
}

bool LiveStreams::open(LiveStream& stream, LiveQueryStart query)
{
    Thread& thread = threads[stream.thread];
    if (thread.stopping) {
        release(query.uid);
        return false;
    }
    stream.query = std::move(query);
    stream.registry = this;
    stream.slot = thread.streams.size();
    thread.streams.push_back(&stream);
    stream.offer(*latest());
    return true;
}

void LiveStreams::closed(LiveStream& stream)
{
    if (stream.registry != this)
        return;
    Thread& thread = threads[stream.thread];
    LiveStream* moved = thread.streams.back();
    thread.streams[stream.slot] = moved;
    moved->slot = stream.slot;
    thread.streams.pop_back();
    stream.registry = nullptr;
    release(stream.query.uid);
}

std::shared_ptr<const EncodedTop> LiveStreams::latest()
{
    std::lock_guard lock(latestMutex);
    return latestTop;
}

void LiveStreams::publish(std::shared_ptr<const LeaderboardFeed::Snapshot> snapshot)
{
    std::shared_ptr<const EncodedTop> top;
    {
        std::lock_guard lock(latestMutex);
        if (snapshot->version <= latestTop->version)
            return;
        top = encode(*snapshot, latestTop.get());
        latestTop = top;
    }
    for (std::size_t t = 0; t < threads.size(); ++t) {
        boost::asio::post(*threads[t].io, [this, t, top] {
            // Backwards: a stream cut off meanwhile takes the last one's
            // place, which has been seen already.
            auto& streams = threads[t].streams;
            for (std::size_t i = streams.size(); i-- > 0;)
                if (i < streams.size())
                    streams[i]->offer(*top);
        });
    }
}

void LiveStreams::scheduleTick(std::size_t t)
{
    threads[t].ticker->expires_after(settings.keepAliveInterval);
    threads[t].ticker->async_wait([this, t](const boost::system::error_code& error) {
        if (!error)
            tick(t);
    });
}

void LiveStreams::tick(std::size_t t)
{
    Thread& thread = threads[t];
    if (thread.stopping)
        return;
    const std::int64_t now = core.now();
    std::vector<std::string> sessions;
    auto& streams = thread.streams;
    for (std::size_t i = streams.size(); i-- > 0;) {
        if (i >= streams.size())
            continue;
        LiveStream& stream = *streams[i];
        if (stream.query.expiresAt <= now) {
            stream.finish(sessionEndedChunks());
            continue;
        }
        // A write under way since before the last tick: the reader has
        // taken nothing for a whole interval.
        if (stream.inFlight && stream.writeStartedTick < thread.tickCount) {
            stream.close();
            continue;
        }
        if (stream.lastSentTick < thread.tickCount)
            stream.send(keepAliveChunk());
        sessions.push_back(stream.query.tokenHash);
    }
    ++thread.tickCount;
    scheduleTick(t);
    if (sessions.empty())
        return;
    std::sort(sessions.begin(), sessions.end());
    sessions.erase(std::unique(sessions.begin(), sessions.end()), sessions.end());
    boost::asio::post(workers, [this, t, sessions = std::move(sessions)] {
        std::vector<std::string> invalid;
        for (const auto& hash : sessions)
            if (!core.sessionStillValid(hash))
                invalid.push_back(hash);
        if (!invalid.empty())
            boost::asio::post(*threads[t].io, [this, t, invalid] { endInvalidSessions(t, invalid); });
    });
}

void LiveStreams::endInvalidSessions(std::size_t t, const std::vector<std::string>& invalidHashes)
{
    auto& streams = threads[t].streams;
    for (std::size_t i = streams.size(); i-- > 0;)
        if (i < streams.size() && std::binary_search(invalidHashes.begin(), invalidHashes.end(), streams[i]->query.tokenHash))
            streams[i]->finish(sessionEndedChunks());
}

} // namespace backendserver
