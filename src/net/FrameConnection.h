// One TCP connection that carries frames both ways, optionally upgraded to
// TLS in place. Used by the server for each client and by the client for its
// one connection. Every call, and every handler, runs on the thread that
// runs the connection's io_context.
#pragma once

#include "net/wire/FrameCodec.h"
#include "net/WebSocket.h"

#include <asio.hpp>
#include <asio/ssl.hpp>

#include <atomic>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace net {

// A TCP socket, with TLS over it once that is set up: what a connection
// reads and writes through. The socket is on the heap so that the TLS
// stream's hold on it survives moving the pair into a FrameConnection (the
// tunnel on an HTTPS port does its handshakes first).
struct SocketStream {
    using TlsStream = asio::ssl::stream<asio::ip::tcp::socket&>;

    explicit SocketStream(asio::ip::tcp::socket connected) : socket(std::make_unique<asio::ip::tcp::socket>(std::move(connected))) {}

    template <class Operation>
    void with(Operation&& operation)
    {
        if (tls)
            operation(*tls);
        else
            operation(*socket);
    }
    // A client passes the server's host name: it is sent as SNI and the
    // certificate must name it (when the context verifies peers).
    void startTls(asio::ssl::context& context, const std::string& serverName = {})
    {
        tls = std::make_unique<TlsStream>(*socket, context);
        if (serverName.empty())
            return;
        // SSL_set_tlsext_host_name without its C cast.
        SSL_ctrl(tls->native_handle(), SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name, const_cast<char*>(serverName.c_str()));
        tls->set_verify_callback(asio::ssl::host_name_verification(serverName));
    }

    std::unique_ptr<asio::ip::tcp::socket> socket;
    std::unique_ptr<TlsStream> tls;
};

// The bytes queued unsent over many connections, bounded together so that
// many peers that do not read cannot hold the process's memory between
// them. While the total is over `limit`, a connection that is given more
// while it holds over one frame's worth unsent is cut off: the peers that
// read keep little queued and go on. Safe from any thread.
class UnsentBudget {
public:
    explicit UnsentBudget(std::size_t totalLimit) : limit(totalLimit) {}
    std::size_t held() const { return total.load(std::memory_order_relaxed); }

private:
    friend class FrameConnection;
    const std::size_t limit;
    std::atomic<std::size_t> total{0};
};

class FrameConnection : public std::enable_shared_from_this<FrameConnection> {
public:
    using MessageHandler = std::function<void(ParamObject message)>;
    // Called once when the peer closes, the socket fails or a frame is
    // refused; `reason` is for the log. Not called after close().
    using CloseHandler = std::function<void(std::string_view reason)>;
    using TlsHandler = std::function<void(const std::error_code& error)>;

    // How long closeAfterSending() waits for the peer to take the last frames.
    static constexpr std::chrono::seconds closeGrace{5};

    FrameConnection(asio::ip::tcp::socket socket, FrameLimits limits);
    // Over a stream that may already run TLS (the tunnel on an HTTPS port).
    FrameConnection(SocketStream stream, FrameLimits limits);
    ~FrameConnection();

    // Counts what this connection queues in `budget` too.
    void shareUnsentBudget(std::shared_ptr<UnsentBudget> budget);

    // Carries the frames inside WebSocket messages (the tunnel), from after
    // the HTTP handshake; `alreadyRead` holds bytes read past the handshake.
    // A client masks what it sends. Call before start().
    void useWebSocket(bool client, std::string alreadyRead);
    bool isWebSocket() const { return webSocket != nullptr; }

    void start(MessageHandler onMessage, CloseHandler onClose);
    // A frame whose body is over the limit (which the peer would refuse) is
    // logged and not sent.
    void send(const ParamObject& message);
    // Sends a frame made by encodeFrame, for messages that go to many.
    void sendFrame(std::string frame);
    // Sends what is queued, then closes without calling the close handler.
    void closeAfterSending();
    // Closes at once; queued frames are dropped.
    void close();
    bool isOpen() const { return open; }

    // Frames sent from now on wait (in order) until the TLS upgrade is done
    // or holding is released; frames queued before still go out in plain.
    void holdWrites();
    void releaseWrites();
    // Stops reading after the frame being handled, lets the frames queued
    // before the hold go out, then runs the TLS handshake on the same socket
    // and resumes reading and writing over TLS. `done` gets the outcome;
    // on failure the connection closes (without the close handler). Call it
    // from the message handler, so that no plain read is left outstanding.
    // A client passes the server's host name: it is sent as SNI and the
    // certificate must name it (when the context verifies peers).
    void startTls(asio::ssl::context& context, asio::ssl::stream_base::handshake_type role, TlsHandler done, std::string serverName = {});
    bool isTls() const { return stream.tls != nullptr; }

    // Called from the message handler: no frame after this one is handled
    // until resumeReading(), or until startTls() has upgraded the stream, for
    // an owner that answers on another thread (the bytes after a request to
    // encrypt may already be the TLS handshake). Bytes already read wait.
    void pauseReading() { pauseWanted = true; }
    void resumeReading();

    std::string remoteAddress() const;
    // The executor of the connection's context, where every call belongs.
    asio::any_io_executor executor() { return stream.socket->get_executor(); }

private:
    void read();
    // Handles every whole frame in `input`; false when reading must stop.
    bool handleInput();
    // Turns WebSocket bytes into frame bytes in `input`; false on close.
    bool takeWebSocketBytes(std::string_view bytes);
    void pump();
    // Queues bytes to send; false when that cut the peer off.
    bool enqueue(std::string bytes);
    // Forgets `bytes` of the queue: sent, or dropped on close.
    void release(std::size_t bytes);
    void fail(std::string_view reason);
    void startHandshake();

    SocketStream stream;
    FrameLimits limits;
    MessageHandler onMessage;
    CloseHandler onClose;

    // Bytes read and not yet handled: a tail of a frame, usually nothing.
    std::string input;
    std::size_t inputUsed = 0;

    std::deque<std::string> queue;
    std::size_t queuedBytes = 0;
    std::shared_ptr<UnsentBudget> unsentBudget;
    // Frames of the queue's front in the write under way; 0 when none.
    std::size_t inFlight = 0;
    bool held = false;
    std::size_t toSendBeforeHold = 0;
    bool closing = false;
    std::unique_ptr<asio::steady_timer> closeDeadline;
    bool handshaking = false; // the TLS handshake is under way
    bool open = true;

    bool tlsPending = false;
    bool pauseWanted = false;
    bool readingPaused = false;
    asio::ssl::context* tlsContext = nullptr;
    asio::ssl::stream_base::handshake_type tlsRole = asio::ssl::stream_base::client;
    TlsHandler tlsDone;
    std::string tlsServerName;

    std::unique_ptr<WebSocketDecoder> webSocket;
    bool webSocketClient = false;
    std::string webSocketRaw;
};

} // namespace net
