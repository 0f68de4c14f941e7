/*
 * Runs a fixed set of io contexts, one thread to each, and deals accepted sockets out to them in
 * turn. A socket stays with the context it was given, and with no threads it stays on the game's
 * own.
 */
#include "server/game/ConnectionThreads.h"

namespace gameserver {

ConnectionThreads::ConnectionThreads(asio::io_context& game, std::size_t count) : gameContext(game)
{
    for (std::size_t i = 0; i < count; ++i) {
        // Run by one thread each; the game thread posts to them.
        contexts.push_back(std::make_unique<asio::io_context>(1));
        // Without a guard, `run` would return at once on a context that has no work yet, and its
        // thread would end.
        guards.push_back(asio::make_work_guard(*contexts.back()));
    }
    for (auto& context : contexts)
        threads.emplace_back([&context = *context] { context.run(); });
}

asio::io_context& ConnectionThreads::next()
{
    if (contexts.empty())
        return gameContext;
    // With three contexts the turns go 1, 2, 0, 1.
    turn = (turn + 1) % contexts.size();
    return *contexts[turn];
}

asio::ip::tcp::socket ConnectionThreads::adopt(asio::ip::tcp::socket accepted)
{
    asio::io_context& context = next();
    if (&context == &gameContext)
        return accepted;
    std::error_code error;
    // The protocol has to be read before `release`, which leaves `accepted` without a descriptor.
    const auto protocol = accepted.local_endpoint(error).protocol();
    asio::ip::tcp::socket moved(context);
    if (!error)
        moved.assign(protocol, accepted.release(error), error);
    // On failure the socket is closed; reading it reports the end.
    return moved;
}

void ConnectionThreads::stop()
{
    // A second call, such as the destructor's after an explicit stop, finds no threads left to
    // join.
    guards.clear();
    for (auto& context : contexts)
        context->stop();
    for (std::thread& thread : threads)
        if (thread.joinable())
            thread.join();
    threads.clear();
}

} // namespace gameserver
