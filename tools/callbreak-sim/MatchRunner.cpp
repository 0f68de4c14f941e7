#include "MatchRunner.h"

#include "SimulatedTable.h"
#include "base/Log.h"
#include "rules/MatchLogTable.h"

#include <optional>

namespace Callbreak {

namespace {
// A match takes a few thousand frames at the longest allowed step; far
// beyond that it has stalled.
constexpr long long frameLimit = 10'000'000;
} // namespace

MatchResult playMatch(const MatchSetup& setup, MatchLog* log)
{
    SimulatedTable table;
    std::optional<MatchLogTable> logged;
    if (log != nullptr)
        logged.emplace(table, *log);
    NoAds ads;
    CallbreakServer host(logged ? static_cast<MatchTable&>(*logged) : table, ads, setup.host);
    if (logged)
        logged->attach(host);

    Player& human = host.playersList.emplace_back(1, setup.humanName, false);
    human.avatarId = setup.humanAvatarId;
    host.startGame();

    MatchResult result;
    const CallbreakGame& game = *host.GetGame();
    auto over = [&] { return static_cast<int>(game.rounds.size()) == CallbreakGame::maxRounds && !game.isScoreCard; };
    while (!over() && result.frames < frameLimit) {
        host.Update(setup.frameSeconds);
        ++result.frames;
        // The score card waits for its close button once the host has paused.
        if (game.isScoreCard && !host.isTimer)
            host.CloseScoreCard();
    }
    result.finished = over();
    if (!result.finished)
        base::Log::write("simulated match stalled after ", result.frames, " frames");

    for (const Player& player : host.playersList)
        result.names.push_back(player.name);
    result.totals = table.totals();
    result.plays = table.plays();
    return result;
}

} // namespace Callbreak
