/*
 * Splits the work on a connection between two threads. The link's own state, `open` above all,
 * changes on the game thread, while the frame connection is touched through work posted to its
 * executor. Messages and the end of the connection travel back as posts to the game context,
 * holding the link weakly, so they do not keep alive a link its owner has dropped. start comes
 * first, as it installs the handlers.
 */
#include "server/game/PeerLink.h"

#include "base/Log.h"
#include "net/wire/Protocol.h"

namespace gameserver {

void logConnectionEnded(const std::string& address, std::string_view reason)
{
    base::Log::write("game server: connection from ", address, " ended: ", reason);
}

// `connection` is declared first and so initialised first; the others read from it, not from the
// moved-from parameter. They are copied now so that the game thread can answer without asking the
// connection's thread.
PeerLink::PeerLink(std::shared_ptr<net::FrameConnection> frames, asio::io_context& game)
    : connection(std::move(frames)), gameContext(game), remoteAddress(connection->remoteAddress()), webSocket(connection->isWebSocket()), encrypted(connection->isTls())
{
}

template <class Work>
void PeerLink::onConnectionThread(Work&& work)
{
    // The shared pointer in the handler keeps the connection alive until the work has run, even if
    // the link goes first.
    asio::post(connection->executor(), [frames = connection, work = std::forward<Work>(work)]() mutable { work(*frames); });
}

void PeerLink::start(MessageHandler messageHandler, CloseHandler closeHandler)
{
    onMessage = std::move(messageHandler);
    onClose = std::move(closeHandler);
    // Both run on the connection's thread and hand over to the game thread.
    auto messages = [weak = weak_from_this(), &game = gameContext, frames = std::weak_ptr<net::FrameConnection>(connection)](net::ParamObject message) {
        // Reading waits for the game thread's answer to these: after a
        // request to encrypt, the bytes may be the TLS handshake; after a
        // login, requests must find the login decided.
        const std::string type = net::protocol::typeOf(message);
        // Paused here on the connection's thread, before the post; left to the game thread,
        // further bytes could be read first.
        if (type == net::protocol::cryptoRequest || type == net::protocol::loginRequest)
            if (auto reader = frames.lock())
                reader->pauseReading();
        asio::post(game, [weak, message = std::move(message)]() mutable {
            // Locking also keeps the link alive through the handler, should its owner let go of it
            // there.
            if (auto link = weak.lock())
                link->onMessage(*link, std::move(message));
        });
    };
    auto closes = [weak = weak_from_this(), &game = gameContext, address = remoteAddress](std::string_view reason) {
        // The reason is copied into a string, since the view may not last until the game thread
        // runs this.
        asio::post(game, [weak, address, reason = std::string(reason)] {
            if (auto link = weak.lock()) {
                // Cleared before the handler, so anything it sends on this link is dropped.
                link->open = false;
                link->onClose(*link, reason);
            } else {
                // Let go of first (a session taken over by a new connection):
                // the end and its cause still reach the log.
                logConnectionEnded(address, reason);
            }
        });
    };
    onConnectionThread([messages = std::move(messages), closes = std::move(closes)](net::FrameConnection& frames) mutable { frames.start(std::move(messages), std::move(closes)); });
}

void PeerLink::send(const net::ParamObject& message)
{
    if (open)
        sendFrame(net::encodeFrame(message));
}

void PeerLink::sendFrame(std::string frame)
{
    if (open)
        onConnectionThread([frame = std::move(frame)](net::FrameConnection& frames) mutable { frames.sendFrame(std::move(frame)); });
}

void PeerLink::closeAfterSending()
{
    if (!open)
        return;
    // Cleared at once, though the close is only posted: later sends do nothing, while frames
    // posted earlier go ahead of it.
    open = false;
    onConnectionThread([](net::FrameConnection& frames) { frames.closeAfterSending(); });
}

void PeerLink::close()
{
    if (!open)
        return;
    open = false;
    onConnectionThread([](net::FrameConnection& frames) { frames.close(); });
}

void PeerLink::resumeReading()
{
    if (open)
        onConnectionThread([](net::FrameConnection& frames) { frames.resumeReading(); });
}

void PeerLink::startTls(asio::ssl::context& context, TlsHandler done)
{
    if (!open)
        return;
    // Set when the handshake is ordered, not when it ends; `done` reports the outcome. The context
    // is captured by reference and must outlive the posted work.
    encrypted = true;
    std::weak_ptr<PeerLink> weak = weak_from_this();
    onConnectionThread([&context, weak, done = std::move(done), &game = gameContext](net::FrameConnection& frames) mutable {
        frames.startTls(context, asio::ssl::stream_base::server, [weak, done = std::move(done), &game](const std::error_code& error) {
            asio::post(game, [weak, done, error] {
                if (auto link = weak.lock())
                    done(*link, error);
            });
        });
    });
}

} // namespace gameserver
