/*
 * Carries one client's bytes to a local backend and the answers back. `pipeToBackend` makes a pipe
 * that owns itself: each pending operation holds a shared pointer to it, so it lives until the
 * last handler has gone. After connecting, it notes the client's address, sends the bytes already
 * read, and then runs two independent loops, one for each direction. Each loop reads only after
 * its last write has finished, so a slow receiver holds back its sender.
 */
#include "server/game/BackendPipe.h"

#include "base/Log.h"
#include "forwarding/ForwardedClients.h"

#include <array>
#include <memory>

namespace gameserver {
namespace {

class Pipe : public std::enable_shared_from_this<Pipe> {
public:
    Pipe(net::SocketStream connected, std::string early, std::shared_ptr<void> held)
        : client(std::move(connected)), backend(client.socket->get_executor()), alreadyRead(std::move(early)), grace(backend.get_executor()),
          heldAlong(std::move(held)) {}

    void start(const asio::ip::tcp::endpoint& endpoint)
    {
        backend.async_connect(endpoint, [self = shared_from_this()](const std::error_code& error) {
            if (error) {
                base::Log::write("game server: the backend behind the HTTP port cannot be reached: ", error.message());
                return self->closeBoth();
            }
            self->noteClient();
            std::error_code ignored;
            self->backend.set_option(asio::ip::tcp::no_delay(true), ignored);
            self->client.socket->set_option(asio::ip::tcp::no_delay(true), ignored);
            // These bytes came before anything still to be read, so the client's loop starts only
            // once they are written. `alreadyRead` is a member because its buffer must outlive the
            // asynchronous write.
            asio::async_write(self->backend, asio::buffer(self->alreadyRead), [self](const std::error_code& writeError, std::size_t) {
                if (writeError)
                    return self->closeBoth();
                // Swapping with an empty string gives the memory back for the rest of the
                // connection, which `clear` need not do.
                std::string().swap(self->alreadyRead);
                self->clientToBackend();
                self->backendToClient();
            });
        });
    }

    ~Pipe()
    {
        // Port 0 means that `noteClient` never made a note, so there is nothing to take back.
        if (notedPort != 0)
            forwarding::ForwardedClients::instance().remove(notedPort);
    }

private:
    // How long a client may go on once the backend has finished.
    static constexpr std::chrono::seconds lastWordsGrace{5};

    void clientToBackend()
    {
        client.with([this](auto& layer) {
            layer.async_read_some(asio::buffer(upstream), [self = shared_from_this()](const std::error_code& error, std::size_t size) {
                if (error == asio::error::operation_aborted)
                    return; // closed here: nothing left to wait for
                if (error) {
                    // The client has said all it will (a TLS client may
                    // leave without its closing message): pass that on.
                    std::error_code ignored;
                    // Only the sending half is shut: the backend sees the end of its input and can
                    // still answer through the other loop.
                    self->backend.shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
                    return self->startGrace();
                }
                // `upstream` is reused by the next read, which therefore has to wait for this
                // write to complete.
                asio::async_write(self->backend, asio::buffer(self->upstream.data(), size), [self](const std::error_code& writeError, std::size_t) {
                    if (writeError)
                        return self->closeBoth();
                    self->clientToBackend();
                });
            });
        });
    }

    void backendToClient()
    {
        backend.async_read_some(asio::buffer(downstream), [self = shared_from_this()](const std::error_code& error, std::size_t size) {
            // The backend's normal end of stream arrives here as an error too. Whatever it sent
            // before has already been written to the client, since reading goes on only after each
            // write.
            if (error)
                return self->closeBoth();
            self->client.with([&self, size](auto& layer) {
                asio::async_write(layer, asio::buffer(self->downstream.data(), size), [self](const std::error_code& writeError, std::size_t) {
                    if (writeError)
                        return self->closeBoth();
                    self->backendToClient();
                });
            });
        });
    }

    // The backend answers what it was asked, then closes; should it not,
    // the pipe does not wait on it for ever.
    void startGrace()
    {
        // The five seconds run from the end of the client's input. If the backend finishes sooner,
        // `closeBoth` cancels the timer, and the handler then gets an error and does nothing.
        grace.expires_after(lastWordsGrace);
        grace.async_wait([self = shared_from_this()](const std::error_code& error) {
            if (!error)
                self->closeBoth();
        });
    }

    // Before the backend is sent anything, so that it can tell whose
    // request it reads.
    void noteClient()
    {
        std::error_code localError;
        std::error_code remoteError;
        // The local port of this socket is the peer port the backend sees, which makes it the key
        // for looking up the client.
        const auto local = backend.local_endpoint(localError);
        const auto remote = client.socket->remote_endpoint(remoteError);
        if (localError || remoteError)
            return;
        notedPort = local.port();
        forwarding::ForwardedClients::instance().add(notedPort, remote.address().to_string());
    }

    // May run more than once, as both loops and the timer can lead here; errors from closing again
    // are ignored. Closing aborts the pending operations, whose handlers then let go of the pipe.
    void closeBoth()
    {
        std::error_code ignored;
        grace.cancel();
        client.socket->close(ignored);
        backend.close(ignored);
    }

    // Declaration order matters: `backend` is constructed from the client's executor and `grace`
    // from the backend's, so all three share one.
    net::SocketStream client;
    asio::ip::tcp::socket backend;
    std::string alreadyRead;
    asio::steady_timer grace;
    std::shared_ptr<void> heldAlong;
    std::uint16_t notedPort = 0;
    std::array<char, 16 * 1024> upstream{};
    std::array<char, 16 * 1024> downstream{};
};

} // namespace

void pipeToBackend(net::SocketStream client, std::string alreadyRead, asio::ip::tcp::endpoint backend, std::shared_ptr<void> heldAlong)
{
    // The pipe must be owned by a shared pointer before `start` calls `shared_from_this`; after
    // that the connect handler keeps it alive.
    std::make_shared<Pipe>(std::move(client), std::move(alreadyRead), std::move(heldAlong))->start(backend);
}

} // namespace gameserver
