// The local match host: plays the game server's part in solo play. It seats
// three computer players beside the human, owns the rule engine, gives the
// turns and paces the whole match with one phase timer evaluated per frame.
#pragma once

#include "rules/CallbreakGame.h"
#include "rules/DeckSeeds.h"
#include "rules/MatchAds.h"
#include "rules/MatchTable.h"
#include "rules/Player.h"

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Callbreak {

// What the host takes from its scene and from the player's choice of match.
struct HostSettings {
    std::vector<std::string> BotNames; // picked at random, may repeat
    int avatarCount = 6;               // bot avatars are drawn from 0 to avatarCount - 1
    bool isSinglePlayer = true;        // online, the host only hides the score panel
    // Seeds every deck's shuffle, for a reproducible match; by default each
    // deck is seeded from the clock.
    std::optional<std::uint64_t> shuffleSeed;
};

class CallbreakServer {
public:
    // Seconds on the phase timer at which things happen.
    static constexpr float botMoveAfter = 0.25f;
    static constexpr float botWindowEnd = 2.0f;
    static constexpr int pauseSeconds = 1;
    static constexpr int forcedMoveSecond = 10;
    static constexpr float bidTimeLimit = 10.0f;

    MatchTable* callbreakController;
    MatchAds* ads;
    // The four seats; position k holds id k + 1. A deque, so that seats
    // never move once added: `whoseTurn` and the game point at them.
    std::deque<Player> playersList;
    Player* whoseTurn = nullptr;
    std::unique_ptr<CallbreakGame> game;
    bool isTimer = false;
    float runningCycles = 0.0f; // seconds since the timer was last restarted
    DeckSeeds deckSeeds;

    // `table` and `ads` must outlive the host.
    CallbreakServer(MatchTable& table, MatchAds& adverts, HostSettings hostSettings);
    // The game and the seats point back at the host: it stays where it was built.
    CallbreakServer(const CallbreakServer&) = delete;
    CallbreakServer& operator=(const CallbreakServer&) = delete;

    // Seats the bots, announces the match and deals round 1. The human seat
    // (id 1) is in `playersList` already.
    void startGame();
    // The per-frame step: advances the phase timer by `deltaTime` seconds
    // and acts on it. Steps must stay under one second.
    void Update(float deltaTime);

    void startTurnTime();
    void firstTurn();
    void updateTurn();
    void setTurn(Player& player);
    void winnerTurn(int w);
    void restartTimer();
    void stopTimer();
    void startHandWaitTime() { restartTimer(); }
    void forceTurn();
    void endGame();
    void CloseScoreCard();
    void onAdClose();

    Player* getWhoseTurn() const { return whoseTurn; }
    CallbreakGame* GetGame() const { return game.get(); }
    void trace(std::string_view s);

private:
    Player& seat(int id) { return playersList[static_cast<std::size_t>(id - 1)]; }
    bool gamePaused() const;
    std::string botName(int id);

    HostSettings settings;
};

} // namespace Callbreak
