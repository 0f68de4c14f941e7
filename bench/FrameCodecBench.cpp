// Encoding and decoding speed of typical frames: a keep-alive and a match
// message with arrays and a nested object.
#include "net/FrameCodec.h"
#include "net/Protocol.h"

#include <benchmark/benchmark.h>

namespace {

net::ParamObject keepAlive()
{
    net::ParamObject params;
    params.PutInt("x", 0);
    net::ParamObject message = net::protocol::message(net::protocol::objectMessageRequest);
    message.PutInt("roomId", 42);
    message.PutParamObject("params", params);
    return message;
}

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

void encode(benchmark::State& state, const net::ParamObject& message)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(net::encodeFrame(message));
    state.SetItemsProcessed(state.iterations());
}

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
    for (int key = 0; key < 8000; ++key)
        message.PutInt(std::to_string(key), key);
    return message;
}

BENCHMARK_CAPTURE(encode, keepAlive, keepAlive());
BENCHMARK_CAPTURE(encode, matchMessage, matchMessage());
BENCHMARK_CAPTURE(decode, keepAlive, keepAlive());
BENCHMARK_CAPTURE(decode, matchMessage, matchMessage());
BENCHMARK_CAPTURE(decode, manyKeys, manyKeys());

} // namespace
