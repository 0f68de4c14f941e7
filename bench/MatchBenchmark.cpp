// Whole solo matches through the real host and rule engine, with the match
// log and the diagnostic log off: the cost of one match on one core.
#include "MatchRunner.h"
#include "base/Log.h"
#include "rules/Deck.h"

#include <benchmark/benchmark.h>

namespace {

void WholeSoloMatch(benchmark::State& state)
{
    base::ScopedLogSink silence(nullptr);
    Callbreak::MatchSetup setup;
    setup.host.BotNames = {"Asha", "Bimal", "Chandra"};
    setup.frameSeconds = static_cast<float>(state.range(0)) / 1000.0f;
    std::uint64_t seed = 1;
    for (auto _ : state) {
        setup.host.shuffleSeed = seed++;
        benchmark::DoNotOptimize(Callbreak::playMatch(setup, nullptr));
    }
    state.counters["matches/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
// Frame steps in milliseconds: the simulator's default, and a 60 Hz display.
BENCHMARK(WholeSoloMatch)->Arg(500)->Arg(16)->Unit(benchmark::kMicrosecond);

void ShuffleFreshDeck(benchmark::State& state)
{
    std::uint64_t seed = 1;
    for (auto _ : state) {
        Callbreak::Deck deck;
        deck.shuffle(seed++);
        benchmark::DoNotOptimize(deck.deck.data());
    }
}
BENCHMARK(ShuffleFreshDeck);

} // namespace

BENCHMARK_MAIN();
