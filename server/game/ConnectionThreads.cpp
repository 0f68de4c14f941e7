#include "server/game/ConnectionThreads.h"

namespace gameserver {

ConnectionThreads::ConnectionThreads(asio::io_context& game, std::size_t count) : gameContext(game)
{
    for (std::size_t i = 0; i < count; ++i) {
        // Run by one thread each; the game thread posts to them.
        contexts.push_back(std::make_unique<asio::io_context>(1));
        guards.push_back(asio::make_work_guard(*contexts.back()));
    }
    for (auto& context : contexts)
        threads.emplace_back([&context = *context] { context.run(); });
}

asio::io_context& ConnectionThreads::next()
{
    if (contexts.empty())
        return gameContext;
    turn = (turn + 1) % contexts.size();
    return *contexts[turn];
}

void ConnectionThreads::stop()
{
    guards.clear();
    for (auto& context : contexts)
        context->stop();
    for (std::thread& thread : threads)
        if (thread.joinable())
            thread.join();
    threads.clear();
}

} // namespace gameserver
