// The game thread's handle on one client connection, which lives on a
// connection thread. Every call is made on the game thread and carried out
// on the connection's thread in the order made; what the connection reports
// (frames, its end) comes back to the game thread through its context.
#pragma once

#include "net/FrameConnection.h"

#include <asio.hpp>
#include <asio/ssl.hpp>

#include <functional>
#include <memory>
#include <string>

namespace gameserver {

// Writes the log line for a connection's end and its cause.
void logConnectionEnded(const std::string& address, std::string_view reason);

class PeerLink : public std::enable_shared_from_this<PeerLink> {
public:
    using MessageHandler = std::function<void(PeerLink& link, net::ParamObject message)>;
    using CloseHandler = std::function<void(PeerLink& link, std::string_view reason)>;
    using TlsHandler = std::function<void(PeerLink& link, const std::error_code& error)>;

    // `connection` has not started; its socket belongs to its own context.
    PeerLink(std::shared_ptr<net::FrameConnection> connection, asio::io_context& gameContext);

    // Handlers run on the game thread, and only while something holds this
    // link: a connection its owner has let go of reports nothing more, but
    // its end still goes to the log.
    void start(MessageHandler onMessage, CloseHandler onClose);
    void send(const net::ParamObject& message);
    void sendFrame(std::string frame);
    void closeAfterSending();
    void close();
    // Frames after a request to encrypt or to log in wait until it is
    // answered: the owner calls resumeReading(), or startTls() for an
    // accepted request to encrypt.
    void resumeReading();
    void startTls(asio::ssl::context& context, TlsHandler done);

    const std::string& address() const { return remoteAddress; }
    bool isWebSocket() const { return webSocket; }
    bool isTls() const { return encrypted; }

private:
    template <class Work>
    void onConnectionThread(Work&& work);

    std::shared_ptr<net::FrameConnection> connection;
    asio::io_context& gameContext;
    MessageHandler onMessage;
    CloseHandler onClose;
    std::string remoteAddress;
    bool webSocket = false;
    bool encrypted = false;
    bool open = true;
};

} // namespace gameserver
