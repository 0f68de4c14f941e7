// callbreak-sim: plays whole solo matches through the real host and prints
// the scores, optionally writing the match log.
#include "MatchRunner.h"
#include "SeatedMatch.h"
#include "SimOptions.h"
#include "base/Log.h"
#include "base/Random.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

namespace {

constexpr std::array botNames{"Aarav", "Bikash", "Chandra", "Deepa", "Gita", "Hari", "Kiran",
                              "Maya", "Nabin", "Pooja", "Ramesh", "Sita", "Suman", "Tara"};

// Scores as the score card shows them: one decimal at least, two at most.
std::string formatScore(float score)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(score));
    std::string shown = text;
    if (shown.back() == '0')
        shown.pop_back();
    return shown;
}

void printMatch(long long number, const std::vector<std::string>& names, const std::vector<float>& totals)
{
    std::string line = "Match " + std::to_string(number) + ":";
    float best = totals.empty() ? 0.0f : totals[0];
    for (float total : totals)
        best = std::max(best, total);
    std::string winners;
    for (std::size_t k = 0; k < totals.size(); ++k) {
        line += (k == 0 ? " " : ", ") + names[k] + " " + formatScore(totals[k]);
        if (totals[k] == best)
            winners += (winners.empty() ? "" : " and ") + names[k];
    }
    std::cout << line << "  (winner: " << winners << ")\n";
}

// Solo matches through the host; false when one stalled.
bool playSolo(const Callbreak::SimOptions& options, Callbreak::MatchLog* log, long long& plays)
{
    Callbreak::MatchSetup setup;
    setup.frameSeconds = options.frameSeconds;
    setup.host.BotNames.assign(botNames.begin(), botNames.end());
    // Bot names and avatars draw from the shared source; the decks from a
    // stream of their own.
    std::uint64_t matchSeeds = options.seed.value_or(0) ^ 0xD1B54A32D192ED03ULL;
    if (options.seed)
        base::Random::seedShared(*options.seed);

    for (long long number = 1; number <= options.matches; ++number) {
        // Each match's decks draw their seeds from a seed of the match's own,
        // drawn in turn from the run seed, so that no two decks share one.
        if (options.seed)
            setup.host.shuffleSeed = base::Random::splitMix(matchSeeds);
        Callbreak::MatchResult result = Callbreak::playMatch(setup, log);
        if (!result.finished) {
            std::cerr << "callbreak-sim: match " << number << " stalled after " << result.frames << " frames\n";
            return false;
        }
        plays += result.plays;
        if (!options.quiet)
            printMatch(number, result.names, result.totals);
    }
    return true;
}

// Matches on the state machine with smart seats; prints each seat's share
// of wins and mean round score. False when a strategy's choice was refused.
bool playSeated(const Callbreak::SimOptions& options, Callbreak::MatchLog* log, long long& plays)
{
    Callbreak::SeatedMatches matches(*options.smartSeats, options.seed ? Callbreak::DeckSeeds(*options.seed) : Callbreak::DeckSeeds());
    const auto& names = matches.names();
    Callbreak::SeatTally tally;
    for (long long number = 1; number <= options.matches; ++number) {
        const Callbreak::SeatedMatchResult result = matches.play(log);
        if (!result.finished) {
            std::cerr << "callbreak-sim: match " << number << " stopped: a computer player's choice was refused\n";
            return false;
        }
        tally.add(result);
        plays += Callbreak::seatsPerMatch * Callbreak::cardsPerHand * Callbreak::roundsPerMatch;
        if (!options.quiet)
            printMatch(number, {names.begin(), names.end()}, {result.totals.begin(), result.totals.end()});
    }
    for (int seat = 0; seat < Callbreak::seatsPerMatch; ++seat) {
        char line[160];
        std::snprintf(line, sizeof line, "%s: won %.2f%% of matches, mean round score %.3f", names[static_cast<std::size_t>(seat)].c_str(),
                      100.0 * tally.winShare(seat), tally.meanRoundScore(seat));
        std::cout << line << "\n";
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    auto parsed = Callbreak::parseSimOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (auto* error = std::get_if<Callbreak::OptionsError>(&parsed)) {
        std::cerr << "callbreak-sim: " << error->message << "\n";
        return 2;
    }
    const auto& options = std::get<Callbreak::SimOptions>(parsed);
    if (options.help) {
        std::cout << Callbreak::simUsage;
        return 0;
    }

    std::ofstream logFile;
    std::optional<Callbreak::MatchLog> log;
    if (!options.logPath.empty()) {
        logFile.open(options.logPath, std::ios::trunc);
        if (!logFile) {
            std::cerr << "callbreak-sim: cannot write the match log to '" << options.logPath << "'\n";
            return 1;
        }
        log.emplace(logFile);
    }

    // The diagnostic log is for the game's developers; the simulator's
    // output is its scores and its match log.
    base::ScopedLogSink silence(nullptr);

    long long plays = 0;
    const auto start = std::chrono::steady_clock::now();
    const bool finished = options.smartSeats ? playSeated(options, log ? &*log : nullptr, plays) : playSolo(options, log ? &*log : nullptr, plays);
    if (!finished)
        return 1;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    if (log && !logFile.flush()) {
        std::cerr << "callbreak-sim: writing the match log to '" << options.logPath << "' failed\n";
        return 1;
    }
    char summary[160];
    std::snprintf(summary, sizeof summary, "%lld matches, %lld plays in %.3f s: %.1f matches/s", options.matches, plays, seconds,
                  seconds > 0 ? static_cast<double>(options.matches) / seconds : 0.0);
    std::cout << summary << "\n";
    return 0;
}
