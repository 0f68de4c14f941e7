// The rule engine of a solo match: deals, runs the bidding and the thirteen
// tricks of each round, decides the tricks, scores the rounds, and ends the
// match after five. It reports to the table through the host.
#pragma once

#include "rules/Round.h"

#include <vector>

namespace Callbreak {

class CallbreakServer;
class MatchTable;

class CallbreakGame {
public:
    static constexpr int maxRounds = 5;

    std::vector<Round> rounds; // scored, in play order
    Round currentRound;
    Subround currentSubRound;
    CallbreakServer* gameExt;
    int currentTrump = -1; // the suit led; -1 when a trick is opened
    int lastWinnerID = 0;  // id of the winner of the last completed trick
    int dealer = 0;        // list position that leads the round's first trick
    bool isHandOver = false;
    bool isRound = false;
    bool isScoreCard = false;
    bool isBid = false;

    // Points every seat of `ext` at this game, then deals round 1.
    explicit CallbreakGame(CallbreakServer& ext);
    // The seats point back at the game: it stays where it was built.
    CallbreakGame(const CallbreakGame&) = delete;
    CallbreakGame& operator=(const CallbreakGame&) = delete;

    void startNewRound();
    void dealCards();
    // Asks the next seat for its bid; starts play once all four have bid.
    void CheckBets();
    // Records a card played by player `pid` and passes the turn or resolves the trick.
    void subRound(int pid, const Card& c);
    void checkSubRound();
    void updateHandWinnerData();
    // Reports the finished trick and opens the next, or ends the round's play.
    void checkNewSubround();
    void sendWinnerHand(int w);
    void endCurrentRound();
    void calculateRoundScore();
    // When the score card is closed: the next round, or the end of the match.
    // Acts once per score card; a call while none is up changes nothing.
    void checkGameEnd();

    MatchTable& table();

private:
    // A new, empty trick in `currentSubRound`.
    void openTrick();
};

} // namespace Callbreak
