// callbreak-server: parses the flags, starts the services, runs until
// SIGINT or SIGTERM.
#include "engine/Log.h"
#include "server/game/GameService.h"

#include <csignal>
#include <iostream>

int main(int argc, char** argv)
{
    std::vector<std::string_view> arguments(argv + 1, argv + argc);
    gameserver::ParsedFlags flags = gameserver::parseGameServerFlags(arguments);
    if (flags.help) {
        std::cout << "usage: callbreak-server [flags]\n" << gameserver::gameServerUsage();
        return 0;
    }
    if (!flags.error.empty() || !flags.rest.empty()) {
        std::cerr << "callbreak-server: " << (flags.error.empty() ? "unknown flag " + flags.rest.front() : flags.error) << "\n"
                  << gameserver::gameServerUsage();
        return 2;
    }

    asio::io_context io;
    gameserver::GameService game(io, std::move(flags.options));
    if (std::string error = game.start(); !error.empty()) {
        engine::Log::write("callbreak-server: ", error);
        return 1;
    }
    asio::signal_set signals(io, SIGINT, SIGTERM);
    signals.async_wait([&](const std::error_code&, int) {
        engine::Log::write("callbreak-server: stopping");
        game.stop();
        io.stop();
    });
    io.run();
    return 0;
}
