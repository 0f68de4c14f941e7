// The server's HTTP port: the tunnel's WebSocket upgrades become game
// connections, every other connection is passed on to the backend.
#include "server/game/GameServer.h"

#include "base/Log.h"
#include "server/game/BackendPipe.h"
#include "server/game/HttpHead.h"

#include <array>

namespace gameserver {

void GameServer::acceptHttp()
{
    httpAcceptor.async_accept([this](const std::error_code& error, asio::ip::tcp::socket socket) {
        if (!running)
            return;
        if (error) {
            base::Log::write("game server: HTTP accept failed: ", error.message());
            httpRetryTimer.expires_after(std::chrono::milliseconds(100));
            httpRetryTimer.async_wait([this](const std::error_code& waitError) {
                if (!waitError && running)
                    acceptHttp();
            });
            return;
        }
        if (AddressSlots::Slot slot = takeSlot(socket)) {
            asio::ip::tcp::socket moved = connectionThreads.adopt(std::move(socket));
            asio::post(moved.get_executor(), [this, socket = std::move(moved), slot = std::move(slot)]() mutable {
                serveHttp(std::move(socket), std::move(slot));
            });
        }
        acceptHttp();
    });
}

// Every TLS connection opens with a handshake record.
constexpr std::uint8_t tlsHandshakeRecord = 0x16;

// A connection to the HTTP port while its first bytes come in.
struct HttpOpening {
    HttpOpening(asio::ip::tcp::socket connected, AddressSlots::Slot taken, std::chrono::milliseconds timeout)
        : stream(std::move(connected)), slot(std::move(taken)), deadline(stream.socket->get_executor(), timeout) {}
    net::SocketStream stream;
    // Goes with the stream to the tunnel or the backend pipe.
    AddressSlots::Slot slot;
    std::string bytes;
    std::array<char, 2048> chunk{};
    asio::steady_timer deadline;
    std::string answer;
    // How long a refused connection is read from after its answer.
    static constexpr std::chrono::seconds lingerTime{2};

    // Gives up on the connection: no deadline left to wait for.
    void end()
    {
        deadline.cancel();
        std::error_code ignored;
        stream.socket->close(ignored);
    }
    // The stream, for the tunnel or the backend pipe to keep. The deadline's
    // handler may already be queued when the head completes in the same turn
    // (cancelling an expired timer does not stop it), so it looks here.
    net::SocketStream handOver()
    {
        handedOver = true;
        deadline.cancel();
        return std::move(stream);
    }
    void expire()
    {
        if (!handedOver)
            end();
    }
    bool handedOver = false;
};

void GameServer::serveHttp(asio::ip::tcp::socket socket, AddressSlots::Slot slot)
{
    // Runs on the socket's thread, so it touches nothing of the game's
    // until it hands a tunnel connection over. The TLS handshake and the
    // head are bounded in size and time.
    auto opening = std::make_shared<HttpOpening>(std::move(socket), std::move(slot), config.httpHeadTimeout);
    opening->deadline.async_wait([opening](const std::error_code& waitError) {
        if (!waitError)
            opening->expire();
    });
    if (!tlsContext)
        return readHttpHead(std::move(opening));
    // With a certificate the port speaks HTTPS only: the tunnel is then
    // encrypted like everything else there. Plain HTTP is told so instead
    // of failing a handshake it never started.
    opening->stream.socket->async_wait(asio::socket_base::wait_read, [this, opening](const std::error_code& waitError) {
        std::uint8_t first = 0;
        std::error_code peekError;
        if (waitError || opening->stream.socket->receive(asio::buffer(&first, 1), asio::socket_base::message_peek, peekError) != 1)
            return opening->end();
        if (first != tlsHandshakeRecord)
            return answerAndClose(opening, "400 Bad Request", "This port speaks HTTPS.\n");
        opening->stream.startTls(*tlsContext);
        opening->stream.tls->async_handshake(asio::ssl::stream_base::server, [this, opening](const std::error_code& error) {
            if (error)
                return opening->end();
            readHttpHead(opening);
        });
    });
}

void GameServer::readHttpHead(std::shared_ptr<HttpOpening> opening)
{
    opening->stream.with([this, &opening](auto& layer) {
        layer.async_read_some(asio::buffer(opening->chunk), [this, opening](const std::error_code& readError, std::size_t size) {
            if (readError) {
                opening->deadline.cancel();
                return;
            }
            opening->bytes.append(opening->chunk.data(), size);
            HttpHeadScan head = scanHttpHead(opening->bytes, net::maxHandshakeBytes, net::tunnelPath);
            if (head.state == HttpHeadScan::State::incomplete)
                return readHttpHead(opening);
            if (head.state != HttpHeadScan::State::complete)
                return answerAndClose(opening, "400 Bad Request", "");
            if (head.webSocketKey)
                return upgradeToTunnel(opening, std::move(*head.webSocketKey), head.size);
            if (config.backendPort != 0)
                return pipeToBackend(opening->handOver(), std::move(opening->bytes), {asio::ip::make_address_v4("127.0.0.1"), config.backendPort},
                                     std::move(opening->slot));
            answerAndClose(opening, "400 Bad Request", "");
        });
    });
}

void GameServer::answerAndClose(std::shared_ptr<HttpOpening> opening, std::string_view status, std::string_view body)
{
    opening->answer = "HTTP/1.1 " + std::string(status) + "\r\nContent-Type: text/plain\r\nContent-Length: " +
                      std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + std::string(body);
    opening->stream.with([&opening](auto& writer) {
        asio::async_write(writer, asio::buffer(opening->answer), [opening](const std::error_code& writeError, std::size_t) {
            if (writeError)
                return opening->end();
            // Closing with unread bytes would send a reset, which can reach
            // the client before it has read the answer and discard it: end
            // the sending side, and take what the client still sends for a
            // little while.
            std::error_code ignored;
            opening->stream.socket->shutdown(asio::socket_base::shutdown_send, ignored);
            opening->deadline.expires_after(HttpOpening::lingerTime);
            opening->deadline.async_wait([opening](const std::error_code& waitError) {
                if (!waitError)
                    opening->expire();
            });
            discardUntilClosed(opening);
        });
    });
}

void GameServer::discardUntilClosed(std::shared_ptr<HttpOpening> opening)
{
    opening->stream.socket->async_read_some(asio::buffer(opening->chunk), [opening](const std::error_code& readError, std::size_t) {
        if (readError)
            return opening->end();
        discardUntilClosed(opening);
    });
}

void GameServer::upgradeToTunnel(std::shared_ptr<HttpOpening> opening, std::string key, std::size_t headSize)
{
    opening->answer = net::webSocketResponse(key);
    opening->stream.with([this, &opening, headSize](auto& writer) {
        asio::async_write(writer, asio::buffer(opening->answer), [this, opening, headSize](const std::error_code& writeError, std::size_t) {
            if (writeError)
                return opening->end();
            auto connection = std::make_shared<net::FrameConnection>(opening->handOver(), config.frameLimits);
            connection->useWebSocket(false, opening->bytes.substr(headSize));
            {
                std::lock_guard lock(arrivalsMutex);
                arrivals.emplace_back(std::move(connection), std::move(opening->slot));
            }
            asio::post(io, [this] { adoptArrivals(); });
        });
    });
}

void GameServer::adoptArrivals()
{
    std::vector<std::pair<std::shared_ptr<net::FrameConnection>, AddressSlots::Slot>> arrived;
    {
        std::lock_guard lock(arrivalsMutex);
        arrived.swap(arrivals);
    }
    if (running)
        for (auto& [connection, slot] : arrived)
            adopt(std::move(connection), std::move(slot));
}

} // namespace gameserver
