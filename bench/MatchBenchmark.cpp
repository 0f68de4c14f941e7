// Whole solo matches through the real host and rule engine, with the match
// log and the diagnostic log off: the cost of one match on one core. Then
// matches on the state machine with smart seats, and one smart choice of
// card, the cost a game server pays for each computer player's turn.
#include "MatchRunner.h"
#include "SeatedMatch.h"
#include "base/Log.h"
#include "rules/Deck.h"
#include "rules/SmartStrategy.h"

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

void SeatedMatch(benchmark::State& state)
{
    Callbreak::SeatedMatches matches(static_cast<int>(state.range(0)), Callbreak::DeckSeeds(1));
    for (auto _ : state)
        benchmark::DoNotOptimize(matches.play(nullptr));
    state.counters["matches/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
// Smart seats: none, one against three solo computer players, all four.
BENCHMARK(SeatedMatch)->Arg(0)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

// A smart seat's card early in a round, when most cards are unseen and it
// has a choice: the first round played by smart players, up to the first
// turn after the third trick with at least three legal cards.
Callbreak::SeatView viewWithAChoice()
{
    Callbreak::SmartStrategy smart;
    Callbreak::Match match;
    Callbreak::Deck deck;
    deck.shuffle(7);
    match.deal(deck);
    while (auto bidder = match.bidder())
        match.bid(*bidder, smart.chooseBid(match.view(*bidder)));
    while (true) {
        if (match.phase() == Callbreak::MatchPhase::TrickOver)
            match.nextTrick();
        Callbreak::SeatView seen = match.view(*match.turn());
        if (seen.tricks.size() >= 3 && seen.legal.size() >= 3)
            return seen;
        match.play(seen.seat, smart.chooseCard(seen));
    }
}

void SmartCardChoice(benchmark::State& state)
{
    const Callbreak::SeatView seen = viewWithAChoice();
    Callbreak::SmartStrategy smart;
    for (auto _ : state)
        benchmark::DoNotOptimize(smart.chooseCard(seen));
    state.counters["legal cards"] = static_cast<double>(seen.legal.size());
}
BENCHMARK(SmartCardChoice);

void SmartBid(benchmark::State& state)
{
    Callbreak::Match match;
    Callbreak::Deck deck;
    deck.shuffle(7);
    match.deal(deck);
    const Callbreak::SeatView seen = match.view(*match.bidder());
    Callbreak::SmartStrategy smart;
    for (auto _ : state)
        benchmark::DoNotOptimize(smart.chooseBid(seen));
}
BENCHMARK(SmartBid);

} // namespace

BENCHMARK_MAIN();
