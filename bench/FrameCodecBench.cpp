// Encoding and decoding speed of typical frames: a keep-alive, a match
// message with arrays and a nested object, and a chunk of the room list.
#include "net/wire/FrameCodec.h"
#include "net/wire/Protocol.h"

#include <benchmark/benchmark.h>

namespace {

// A tiny message, two integers with one of them in a nested object, so its figures show the fixed
// cost of a frame more than the cost per field.
net::ParamObject keepAlive()
{
    net::ParamObject params;
    params.PutInt("x", 0);
    net::ParamObject message = net::protocol::message(net::protocol::objectMessageRequest);
    message.PutInt("roomId", 42);
    message.PutParamObject("params", params);
    return message;
}

// Mixes the field kinds that a keep-alive lacks: an integer array, a float array, strings, and
// four seat objects under the keys "p0" to "p3", nested two levels below the message.
net::ParamObject matchMessage()
{
    net::ParamObject params;
    params.PutInt("round", 3);
    params.PutIntArray("cards", {0, 5, 12, 13, 20, 26, 30, 39, 40, 45, 50, 51, 7});
    params.PutFloatArray("scores", {3.1f, -2.0f, 4.0f, 1.2f});
    for (int player = 0; player < 4; ++player) {
        net::ParamObject seat;
        seat.PutInt("id", player + 1);
        seat.PutUtfString("name", "G-" + std::to_string(100000 + player));
        seat.PutFloat("score", 1.5f);
        params.PutParamObject("p" + std::to_string(player), seat);
    }
    net::ParamObject message = net::protocol::message(net::protocol::extensionResponse);
    message.PutUtfString("cmd", "rejoin");
    message.PutInt("roomId", 42);
    message.PutParamObject("params", params);
    return message;
}

// The message is built by the caller, so only encoding is timed. DoNotOptimize keeps the compiler
// from dropping a frame that nobody reads.
void encode(benchmark::State& state, const net::ParamObject& message)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(net::encodeFrame(message));
    state.SetItemsProcessed(state.iterations());
}

// The body is encoded once before the loop, so the timing covers decodeBody alone. Bytes per
// second count the body's size, which makes messages of different sizes comparable.
void decode(benchmark::State& state, const net::ParamObject& message)
{
    const std::string body = net::encodeBody(message);
    const net::FrameLimits limits;
    for (auto _ : state)
        benchmark::DoNotOptimize(net::decodeBody(body, limits));
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(body.size()));
}

// The worst a client can send in one 64 KiB frame: thousands of keys.
net::ParamObject manyKeys()
{
    net::ParamObject message;
    // The keys "0" to "7999" are all different, so none replaces another. Together they hold 10 +
    // 180 + 2,700 + 28,000 = 30,890 characters.
    for (int key = 0; key < 8000; ++key)
        message.PutInt(std::to_string(key), key);
    return message;
}

// One full chunk of the room list, as a login receives dozens of them.
std::vector<net::protocol::RoomInfo> listedRooms()
{
    // Ids start at 1 and the user count cycles through 0 to 3, below the maximum of four. Room 1
    // becomes "101AbCdEfGhIj_1" with one user.
    std::vector<net::protocol::RoomInfo> rooms;
    for (int id = 1; id <= static_cast<int>(net::protocol::roomsPerListFrame); ++id) {
        net::protocol::RoomInfo room;
        room.id = id;
        room.name = std::to_string(100 + id) + "AbCdEfGhIj_" + std::to_string(id % 4);
        room.group = "games";
        room.isGame = true;
        room.maxUsers = 4;
        room.userCount = id % 4;
        rooms.push_back(room);
    }
    return rooms;
}

// Both room list benchmarks share this head, so they differ only in how the rooms get into the
// frame.
net::ParamObject listHead()
{
    net::ParamObject head = net::protocol::message(net::protocol::roomList);
    head.PutBool("last", false);
    return head;
}

// Each iteration pays for turning every room into a ParamObject and for encoding the whole list
// again.
void roomListChunkEncodedWhole(benchmark::State& state)
{
    const std::vector<net::protocol::RoomInfo> rooms = listedRooms();
    for (auto _ : state) {
        net::ParamObject list = listHead();
        list.PutParamObject("rooms", net::protocol::toParamObject(rooms));
        benchmark::DoNotOptimize(net::encodeFrame(list));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(rooms.size()));
}

// Each room is encoded once before the timing starts, so an iteration pays only for the head and
// for joining the ready bodies. Both variants count rooms as items, so their rates compare
// directly.
void roomListChunkFromEncodedRooms(benchmark::State& state)
{
    std::vector<std::string> keys;
    std::vector<std::string> bodies;
    for (const net::protocol::RoomInfo& room : listedRooms()) {
        keys.push_back(std::to_string(room.id));
        bodies.push_back(net::encodeBody(net::protocol::toParamObject(room)));
    }
    std::vector<net::EncodedMember> members;
    for (std::size_t i = 0; i < keys.size(); ++i)
        members.push_back({keys[i], bodies[i]});
    const net::ParamObject head = listHead();
    for (auto _ : state)
        benchmark::DoNotOptimize(net::encodeFrameWith(head, "rooms", members));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(members.size()));
}

// The captured expression is evaluated when the benchmark function is called, before its timed
// loop.
BENCHMARK_CAPTURE(encode, keepAlive, keepAlive());
BENCHMARK_CAPTURE(encode, matchMessage, matchMessage());
BENCHMARK_CAPTURE(decode, keepAlive, keepAlive());
BENCHMARK_CAPTURE(decode, matchMessage, matchMessage());
BENCHMARK_CAPTURE(decode, manyKeys, manyKeys());
BENCHMARK(roomListChunkEncodedWhole);
BENCHMARK(roomListChunkFromEncodedRooms);

} // namespace
