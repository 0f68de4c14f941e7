#include "server/game/BackendPipe.h"

#include "engine/Log.h"

#include <array>
#include <memory>

namespace gameserver {
namespace {

class Pipe : public std::enable_shared_from_this<Pipe> {
public:
    Pipe(asio::ip::tcp::socket connected, std::string early)
        : client(std::move(connected)), backend(client.get_executor()), alreadyRead(std::move(early)), lastWords(client.get_executor()) {}

    void start(const asio::ip::tcp::endpoint& endpoint)
    {
        backend.async_connect(endpoint, [self = shared_from_this()](const std::error_code& error) {
            if (error) {
                engine::Log::write("game server: the backend behind the HTTP port cannot be reached: ", error.message());
                return self->closeBoth();
            }
            std::error_code ignored;
            self->backend.set_option(asio::ip::tcp::no_delay(true), ignored);
            self->client.set_option(asio::ip::tcp::no_delay(true), ignored);
            asio::async_write(self->backend, asio::buffer(self->alreadyRead), [self](const std::error_code& writeError, std::size_t) {
                if (writeError)
                    return self->closeBoth();
                std::string().swap(self->alreadyRead);
                self->relay(self->client, self->backend, self->upstream);
                self->relay(self->backend, self->client, self->downstream);
            });
        });
    }

private:
    using Buffer = std::array<char, 16 * 1024>;
    // How long one side may go on once the other has finished.
    static constexpr std::chrono::seconds lastWordsGrace{5};

    void relay(asio::ip::tcp::socket& from, asio::ip::tcp::socket& to, Buffer& buffer)
    {
        from.async_read_some(asio::buffer(buffer), [self = shared_from_this(), &from, &to, &buffer](const std::error_code& error, std::size_t size) {
            if (error == asio::error::eof)
                return self->finished(to);
            if (error)
                return self->closeBoth();
            asio::async_write(to, asio::buffer(buffer.data(), size), [self, &from, &to, &buffer](const std::error_code& writeError, std::size_t) {
                if (writeError)
                    return self->closeBoth();
                self->relay(from, to, buffer);
            });
        });
    }

    // One side has said all it will: pass the end on, and give the other
    // side its grace.
    void finished(asio::ip::tcp::socket& to)
    {
        std::error_code ignored;
        to.shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
        if (++ended == 2)
            return closeBoth();
        lastWords.expires_after(lastWordsGrace);
        lastWords.async_wait([self = shared_from_this()](const std::error_code& error) {
            if (!error)
                self->closeBoth();
        });
    }

    void closeBoth()
    {
        std::error_code ignored;
        lastWords.cancel();
        client.close(ignored);
        backend.close(ignored);
    }

    asio::ip::tcp::socket client;
    asio::ip::tcp::socket backend;
    std::string alreadyRead;
    asio::steady_timer lastWords;
    Buffer upstream{};
    Buffer downstream{};
    int ended = 0;
};

} // namespace

void pipeToBackend(asio::ip::tcp::socket client, std::string alreadyRead, asio::ip::tcp::endpoint backend)
{
    std::make_shared<Pipe>(std::move(client), std::move(alreadyRead))->start(backend);
}

} // namespace gameserver
