// The client's network side, private to the client: runs on the client's
// own thread, owns the connection, reconnects and resumes, and queues every
// event for Client::ProcessEvents.
#pragma once

#include "net/Client.h"
#include "net/FrameConnection.h"
#include "net/WebSocket.h"

#include <deque>
#include <thread>

namespace net {

// The network side: everything here runs on the client's own thread, except
// the constructor, the destructor, post() and take().
class Client::Network {
public:
    explicit Network(ClientConfig settings);
    ~Network();

    template <class Operation>
    void post(Operation&& operation)
    {
        asio::post(io, std::forward<Operation>(operation));
    }

    std::vector<Event> take();

    void connect();
    void send(ParamObject message);
    void initCrypto();
    void disconnect();
    void kill();

private:
    enum class Phase { Idle, Connecting, Open, Retrying };
    using Opened = std::function<void(bool success, const std::string& error)>;

    void debug(std::string_view what, const ParamObject& message);
    void push(Event raised);

    // One try at the game port, then, when allowed, one at the tunnel.
    void connectAttempt();

    // Resolves and connects a new socket to the game port, or through the
    // tunnel once the client has fallen back to it; `done` runs here.
    void open(Opened done);

    // The WebSocket handshake on the server's HTTP port, inside TLS when
    // that port speaks HTTPS.
    void upgradeToTunnel(std::uint64_t attempt, asio::ip::tcp::socket socket, Opened done);

    void serve(std::shared_ptr<FrameConnection> opened, const Opened& done);

    // Encryption: asked of the server, then the TLS handshake; after a
    // reconnection of an encrypted session, before the resume.
    void requestTls(bool forResume);
    void tlsEnded(const std::error_code& error);

    // A server message becomes the event the owner sees, or changes state.
    void receive(ParamObject message);

    // A dropped connection with a session to resume retries until the
    // retry window closes.
    void closed(std::string_view reason);
    void retry(std::chrono::milliseconds delay);
    void retryOrEnd();
    void sendResume();

    // The connection is over for good: one ConnectionLost, state reset.
    void end(std::string_view reason);

    ClientConfig config;
    asio::io_context io;
    asio::executor_work_guard<asio::io_context::executor_type> work;
    asio::ssl::context tlsContext;
    asio::ip::tcp::resolver resolver;
    asio::steady_timer retryTimer;
    std::thread thread;

    std::shared_ptr<FrameConnection> connection;
    // Closes the socket of the connection being opened, until it is served.
    std::function<void()> abandonOpening;
    Phase phase = Phase::Idle;
    std::uint64_t attempts = 0;
    std::string resumeToken;
    std::string serverReason;
    bool encrypted = false;
    bool tlsForResume = false;
    // Fell back to the tunnel; reconnections use it too.
    bool viaTunnel = false;
    std::chrono::steady_clock::time_point retryDeadline;
    std::deque<ParamObject> backlog;
    // Room-list frames come in chunks; the list is whole at the last one.
    std::vector<RoomInfo> listBeingRead;

    std::mutex mutex;
    std::vector<Event> events;
};

} // namespace net
