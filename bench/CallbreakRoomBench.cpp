// A whole match of four persons in a Callbreak room on the test double of a
// room, each answering at once with its first legal card and nothing
// pacing the match: what the room extension costs the game thread per
// match and per card, without the network.
#include "TablePlay.h"
#include "server/callbreak/CallbreakExtension.h"
#include "server/game/ManualRoom.h"

#include <benchmark/benchmark.h>

#include <array>

namespace {

void WholeRoomMatch(benchmark::State& state)
{
    callbreakroom::CallbreakSettings settings;
    settings.computerThink = settings.trickPause = settings.roundPause = std::chrono::milliseconds(0);
    net::protocol::RoomSettings roomSettings;
    roomSettings.name = "1bench_0";
    roomSettings.isGame = true;
    roomSettings.maxUsers = 4;
    std::size_t cards = 0;
    for (auto _ : state) {
        gameserver::ManualRoom room(roomSettings);
        callbreakroom::CallbreakExtension extension(room, settings);
        room.attach(extension);
        std::array<loadplay::TablePlay, 5> tables;
        for (std::int32_t id = 1; id <= 4; ++id) {
            tables[static_cast<std::size_t>(id)] = loadplay::TablePlay(*room.join(id, "user" + std::to_string(id)));
            room.request(id, "ready");
        }
        std::size_t read = 0;
        while (!tables[1].matchOver()) {
            if (read == room.sent.size()) {
                if (!room.runNextTimer())
                    break;
                continue;
            }
            const auto message = room.sent[read++];
            auto& table = tables[static_cast<std::size_t>(message.userId)];
            if (auto answer = table.handle(message.command, message.params)) {
                cards += answer->command == "move";
                room.request(message.userId, answer->command, answer->params);
            }
        }
    }
    state.counters["matches/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["cards/s"] = benchmark::Counter(static_cast<double>(cards), benchmark::Counter::kIsRate);
}
BENCHMARK(WholeRoomMatch)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
