/*
 * Carries length-prefixed message frames over one socket: plain, inside TLS, or wrapped in
 * WebSocket frames. Received bytes gather in `input`, from which handleInput() cuts whole frames
 * for the message handler; outgoing frames join a queue that pump() writes in batches, one write
 * at a time. For TLS, writes are held, what was queued before the hold goes out in plain, and then
 * the handshake starts. useWebSocket() belongs before start(), and the object must be owned by a
 * shared_ptr, because pending operations keep it alive. close() is silent, while fail() also tells
 * the close handler.
 */
#include "net/FrameConnection.h"

#include "base/Log.h"

namespace net {

FrameConnection::FrameConnection(asio::ip::tcp::socket connected, FrameLimits frameLimits) : FrameConnection(SocketStream(std::move(connected)), frameLimits) {}

FrameConnection::FrameConnection(SocketStream connected, FrameLimits frameLimits) : stream(std::move(connected)), limits(frameLimits)
{
    // Small frames should leave at once instead of waiting to be merged. Failing to set this costs
    // only speed, so the error is ignored.
    std::error_code ignored;
    stream.socket->set_option(asio::ip::tcp::no_delay(true), ignored);
}

// Gives unsent bytes back to the shared budget. After close() the count is already 0, so nothing
// is returned twice.
FrameConnection::~FrameConnection() { release(queuedBytes); }

void FrameConnection::shareUnsentBudget(std::shared_ptr<UnsentBudget> budget)
{
    // What is queued already moves over, so that the budget's total stays
    // the sum of its connections' queues.
    if (unsentBudget)
        unsentBudget->total.fetch_sub(queuedBytes, std::memory_order_relaxed);
    unsentBudget = std::move(budget);
    if (unsentBudget)
        unsentBudget->total.fetch_add(queuedBytes, std::memory_order_relaxed);
}

// `alreadyRead` is what arrived behind the handshake; start() decodes it before reading more. The
// decoder's limit leaves room for the largest body together with its frame header.
void FrameConnection::useWebSocket(bool client, std::string alreadyRead)
{
    webSocketClient = client;
    webSocket = std::make_unique<WebSocketDecoder>(!client, limits.maxBodyBytes + frameHeaderBytes);
    webSocketRaw = std::move(alreadyRead);
}

void FrameConnection::start(MessageHandler messageHandler, CloseHandler closeHandler)
{
    onMessage = std::move(messageHandler);
    onClose = std::move(closeHandler);
    // The handlers may drop the owner's reference to this connection.
    auto self = shared_from_this();
    if (webSocket && !webSocketRaw.empty()) {
        // Moved out because read() reuses webSocketRaw as its buffer.
        std::string early = std::move(webSocketRaw);
        if (!takeWebSocketBytes(early) || !handleInput())
            return;
    }
    read();
}

// Appends the decoded payload to `input`, where frames are cut regardless of how the WebSocket
// split them. The decoder's replies are ready to send, so they bypass sendFrame() and its
// wrapping. Returns false once the connection has failed.
bool FrameConnection::takeWebSocketBytes(std::string_view bytes)
{
    std::string data;
    std::string replies;
    std::string error;
    const WebSocketDecoder::Result result = webSocket->feed(bytes, data, replies, error);
    if (result == WebSocketDecoder::Result::Closed) {
        fail("closed by the peer");
        return false;
    }
    if (result == WebSocketDecoder::Result::Refused) {
        fail(error);
        return false;
    }
    // Drops any space past the bytes in use, so that the new data follows them directly.
    input.resize(inputUsed);
    input += data;
    inputUsed = input.size();
    return replies.empty() || enqueue(std::move(replies));
}

// Starts one read; its handler starts the next as long as handleInput() agrees, so reads do not
// overlap.
void FrameConnection::read()
{
    // Room for the rest of the frame under way, and at least a small chunk:
    // one read usually brings several frames, and an idle connection keeps
    // no more than this.
    constexpr std::size_t chunk = 512;
    std::size_t wanted = chunk;
    // For a body of 2000 bytes of which 500 are in, 1500 are wanted; with 1900 in, the missing 100
    // are rounded up to the chunk of 512. handleInput() has already refused lengths over the
    // limit, so this cannot grow without bound.
    if (inputUsed >= frameHeaderBytes)
        wanted = std::max(wanted, frameHeaderBytes + decodeFrameLength(reinterpret_cast<const unsigned char*>(input.data())) - inputUsed);
    if (webSocket) {
        // These bytes are still wrapped, so they go to a buffer of their own and reach `input`
        // only after decoding.
        webSocketRaw.resize(chunk);
        stream.with([this](auto& layer) {
            layer.async_read_some(asio::buffer(webSocketRaw), [self = shared_from_this()](const std::error_code& error, std::size_t size) {
                if (!self->open)
                    return;
                if (error) {
                    self->fail(error == asio::error::eof ? "closed by the peer" : error.message());
                    return;
                }
                std::string bytes = self->webSocketRaw.substr(0, size);
                if (self->takeWebSocketBytes(bytes) && self->handleInput())
                    self->read();
            });
        });
        return;
    }
    // `input` is now longer than its content; inputUsed marks where the real bytes end.
    input.resize(inputUsed + wanted);
    stream.with([this](auto& layer) {
        layer.async_read_some(asio::buffer(input.data() + inputUsed, input.size() - inputUsed), [self = shared_from_this()](const std::error_code& error, std::size_t size) {
            if (!self->open)
                return;
            if (error) {
                self->fail(error == asio::error::eof ? "closed by the peer" : error.message());
                return;
            }
            self->inputUsed += size;
            if (self->handleInput())
                self->read();
        });
    });
}

// Handles all whole frames and leaves a partial one at the front for the next read. Returns true
// if the caller should go on reading, false when the connection closed, reading was paused or an
// upgrade began.
bool FrameConnection::handleInput()
{
    std::size_t offset = 0;
    bool keepReading = true;
    while (keepReading && inputUsed - offset >= frameHeaderBytes) {
        const std::uint32_t length = decodeFrameLength(reinterpret_cast<const unsigned char*>(input.data() + offset));
        // Checked as soon as the header is in, before any memory is set aside for the body.
        if (length > limits.maxBodyBytes) {
            fail("the frame is larger than the limit");
            return false;
        }
        if (inputUsed - offset < frameHeaderBytes + length)
            break;
        DecodedBody decoded = decodeBody(std::string_view(input.data() + offset + frameHeaderBytes, length), limits);
        offset += frameHeaderBytes + length;
        if (!decoded.object) {
            fail(decoded.error);
            return false;
        }
        // With nothing left to write, startTls() begins the handshake within the handler call and
        // tlsPending is already false again afterwards. Comparing the stream before and after
        // catches that case too.
        const bool wasTls = stream.tls != nullptr;
        onMessage(std::move(*decoded.object));
        if (!open)
            return false;
        // The handler asked for TLS: the handshake resumes reading when done.
        if (tlsPending || (stream.tls && !wasTls)) {
            if (offset != inputUsed) {
                fail("bytes came before the encryption upgrade");
                return false;
            }
            // Tells startHandshake() to start reading again once the handshake succeeds.
            readingPaused = true;
            keepReading = false;
        } else if (pauseWanted) {
            pauseWanted = false;
            readingPaused = true;
            keepReading = false;
        }
    }
    input.erase(0, offset);
    inputUsed -= offset;
    // An idle connection should not keep the largest frame it ever got.
    if (inputUsed == 0 && input.capacity() > 4096)
        std::string().swap(input);
    return keepReading;
}

void FrameConnection::send(const ParamObject& message)
{
    if (open && !closing)
        sendFrame(encodeFrame(message));
}

void FrameConnection::sendFrame(std::string frame)
{
    if (!open || closing)
        return;
    // The peer would refuse it and close; better that only this one is lost.
    if (frame.size() - frameHeaderBytes > limits.maxBodyBytes) {
        base::Log::write("net: a frame of ", frame.size() - frameHeaderBytes, " bytes is over the limit and was not sent");
        return;
    }
    // Wrapped after the size check, so the limit applies to the frame alone and not to the
    // WebSocket overhead.
    if (webSocket)
        frame = webSocketFrame(frame, webSocketClient);
    enqueue(std::move(frame));
}

// Two limits apply. A connection's own queue may not exceed maxUnsentBytes, and an exhausted
// shared budget fails only a connection holding more than one largest frame, so a peer with a
// short queue does not pay for the slow ones. Returns false if the connection was closed.
bool FrameConnection::enqueue(std::string bytes)
{
    queuedBytes += bytes.size();
    queue.push_back(std::move(bytes));
    bool overBudget = false;
    if (unsentBudget) {
        // fetch_add returns the total from before the addition, so the new bytes are added once
        // more for the comparison.
        const std::size_t total = unsentBudget->total.fetch_add(queue.back().size(), std::memory_order_relaxed) + queue.back().size();
        overBudget = total > unsentBudget->limit && queuedBytes > frameHeaderBytes + limits.maxBodyBytes;
    }
    if (queuedBytes > limits.maxUnsentBytes || overBudget) {
        fail("the peer does not read what it is sent");
        return false;
    }
    pump();
    return true;
}

void FrameConnection::release(std::size_t bytes)
{
    queuedBytes -= bytes;
    if (unsentBudget)
        unsentBudget->total.fetch_sub(bytes, std::memory_order_relaxed);
}

// Called whenever something may have become writable; it does nothing while a write is under way,
// whose handler calls it again. Under a hold only the first toSendBeforeHold entries may go.
void FrameConnection::pump()
{
    if (inFlight > 0 || !open)
        return;
    const std::size_t writable = held ? toSendBeforeHold : queue.size();
    if (writable == 0) {
        // All plain bytes are out, so the handshake can take over the socket. Otherwise a graceful
        // close finishes here, once the queue is empty.
        if (tlsPending)
            startHandshake();
        else if (closing && queue.empty())
            close();
        return;
    }
    // Everything queued goes out in one gathered write.
    std::vector<asio::const_buffer> buffers;
    buffers.reserve(writable);
    for (std::size_t i = 0; i < writable; ++i)
        buffers.push_back(asio::buffer(queue[i]));
    inFlight = writable;
    stream.with([this, &buffers](auto& layer) {
        asio::async_write(layer, buffers, [self = shared_from_this()](const std::error_code& error, std::size_t) {
            const std::size_t written = self->inFlight;
            self->inFlight = 0;
            if (!self->open)
                return;
            if (error) {
                self->fail(error.message());
                return;
            }
            for (std::size_t i = 0; i < written; ++i) {
                self->release(self->queue.front().size());
                self->queue.pop_front();
            }
            // If 3 entries were queued at the hold and 2 of them were in flight, 1 remains to go
            // out in plain after this. The minimum keeps the unsigned count from wrapping.
            if (self->held)
                self->toSendBeforeHold -= std::min(self->toSendBeforeHold, written);
            self->pump();
        });
    });
}

// A second call keeps the first mark. requestTls() holds after queueing its request, and
// startTls() holds again; moving the mark then would send the frames queued in between in plain.
void FrameConnection::holdWrites()
{
    if (held)
        return;
    held = true;
    toSendBeforeHold = queue.size();
}

// Nothing else would send the held frames, so pump() is called here.
void FrameConnection::releaseWrites()
{
    held = false;
    toSendBeforeHold = 0;
    pump();
}

// Frames that were already read when the pause began are handled first; waiting for new bytes
// could leave them lying. During an upgrade the handshake restarts reading instead.
void FrameConnection::resumeReading()
{
    if (!open || !readingPaused || tlsPending || handshaking)
        return;
    readingPaused = false;
    if (handleInput())
        read();
}

// The context is kept by pointer and must live until the handshake starts. pump() starts that at
// once if no plain bytes are left, otherwise after the last of them is written.
void FrameConnection::startTls(asio::ssl::context& context, asio::ssl::stream_base::handshake_type role, TlsHandler done, std::string serverName)
{
    // Paused before the upgrade: whatever was read past the request came
    // in plain where only the handshake may come.
    if (readingPaused && inputUsed > 0) {
        fail("bytes came before the encryption upgrade");
        return;
    }
    tlsServerName = std::move(serverName);
    holdWrites();
    tlsPending = true;
    tlsContext = &context;
    tlsRole = role;
    tlsDone = std::move(done);
    pump();
}

void FrameConnection::startHandshake()
{
    tlsPending = false;
    handshaking = true;
    stream.startTls(*tlsContext, tlsServerName);
    stream.tls->async_handshake(tlsRole, [self = shared_from_this()](const std::error_code& error) {
        self->handshaking = false;
        // Moved out so that the handler runs at most once; if the connection closed during the
        // handshake, it is dropped without being called.
        TlsHandler done = std::move(self->tlsDone);
        if (!self->open)
            return;
        if (error) {
            // A failed handshake is reported through `done` alone, as close() does not call the
            // close handler.
            self->close();
            done(error);
            return;
        }
        bool resumeReading = self->readingPaused;
        self->readingPaused = false;
        // Lifted before `done` runs, so that what it sends goes out behind the frames already
        // held, in order.
        self->held = false;
        self->toSendBeforeHold = 0;
        done(error);
        if (!self->open)
            return;
        self->pump();
        if (resumeReading)
            self->read();
    });
}

// New frames are refused from here on; pump() closes the socket when the queue is empty or the
// timer does after closeGrace, whichever comes first.
void FrameConnection::closeAfterSending()
{
    if (!open)
        return;
    // Mid-upgrade, what is held was meant for the encrypted stream.
    if (tlsPending || handshaking) {
        close();
        return;
    }
    closing = true;
    held = false;
    // A peer that stops reading must not keep the socket and its queue.
    closeDeadline = std::make_unique<asio::steady_timer>(stream.socket->get_executor(), closeGrace);
    closeDeadline->async_wait([self = shared_from_this()](const std::error_code& error) {
        // An error means the timer was cancelled, which close() does itself.
        if (!error)
            self->close();
    });
    pump();
}

// Safe to repeat. Handlers of cancelled operations still run, find `open` false and return. The
// queued bytes go back to the shared budget right away, not when the object is destroyed.
void FrameConnection::close()
{
    if (!open)
        return;
    open = false;
    if (closeDeadline)
        closeDeadline->cancel();
    std::error_code ignored;
    stream.socket->shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    stream.socket->close(ignored);
    queue.clear();
    release(queuedBytes);
}

// Only the first failure counts, and none after close(), so the close handler is called at most
// once and never for a close the owner asked for.
void FrameConnection::fail(std::string_view reason)
{
    if (!open)
        return;
    close();
    if (!onClose)
        return;
    // Reported from the executor, never from inside the caller: a send that
    // overflows may be deep in its owner's bookkeeping (a login taking a
    // session over, a loop over a room's members).
    asio::post(stream.socket->get_executor(), [self = shared_from_this(), why = std::string(reason), handler = std::move(onClose)] { handler(why); });
}

// A socket that is closed or no longer connected has no peer address and gives "unknown".
std::string FrameConnection::remoteAddress() const
{
    std::error_code error;
    auto endpoint = stream.socket->remote_endpoint(error);
    if (error)
        return "unknown";
    return endpoint.address().to_string() + ":" + std::to_string(endpoint.port());
}

} // namespace net
