// The threads that carry the players' bytes. Each connection lives on one of
// them, which reads, decodes, writes and encrypts for it, so that the game
// thread spends its time on the game and never in the kernel's send path.
#pragma once

#include <asio.hpp>

#include <cstddef>
#include <memory>
#include <thread>
#include <vector>

namespace gameserver {

class ConnectionThreads {
public:
    // With a count of 0 there are no threads and connections live on
    // `gameContext` itself.
    ConnectionThreads(asio::io_context& gameContext, std::size_t count);
    ~ConnectionThreads() { stop(); }
    ConnectionThreads(const ConnectionThreads&) = delete;
    ConnectionThreads& operator=(const ConnectionThreads&) = delete;

    // Moves an accepted socket onto the next thread, in turn. Sockets are
    // accepted on the game thread's context, so that nothing pending there
    // refers to these threads' contexts once they are gone.
    asio::ip::tcp::socket adopt(asio::ip::tcp::socket accepted);
    // Stops the threads and waits for them; what they still had to do is
    // dropped with its sockets.
    void stop();

private:
    asio::io_context& next();

    using WorkGuard = asio::executor_work_guard<asio::io_context::executor_type>;

    asio::io_context& gameContext;
    std::vector<std::unique_ptr<asio::io_context>> contexts;
    std::vector<WorkGuard> guards;
    std::vector<std::thread> threads;
    std::size_t turn = 0;
};

} // namespace gameserver
