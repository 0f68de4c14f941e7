// A match table that writes the match log (docs/match-log.md) of what the
// local host tells it, then passes every call on to the table behind it:
// the simulator's empty table, or the game's table scene. The log is
// written from those calls and from the host's rule engine at that moment,
// never recomputed beside them. The match's last line follows the fifth
// round's score.
#pragma once

#include "rules/CallbreakServer.h"
#include "rules/MatchLog.h"
#include "rules/MatchTable.h"

#include <vector>

namespace Callbreak {

class MatchLogTable final : public MatchTable {
public:
    // Both must outlive this table.
    MatchLogTable(MatchTable& behind, MatchLog& matchLog) : inner(&behind), log(&matchLog) {}

    // The host whose game the log reads; set before the match starts.
    void attach(const CallbreakServer& matchHost) { host = &matchHost; }

    void MatchReady(const net::ParamObject& obj) override;
    void CardsReceived(const net::ParamObject& obj) override { inner->CardsReceived(obj); }
    void BetReceived(int amount, int id) override;
    void StartTimer(int id) override { inner->StartTimer(id); }
    void AutoMoveReceived(int cardIndex, int id) override;
    void autoRemoveCards(int cardIndex) override;
    void ResetSubRound(int winnerID, int hands) override;
    void UpdateScore(int rid, const std::vector<float>& scoresF, const std::vector<float>& tscoresF, bool canShow) override;
    float bidSliderValue() const override { return inner->bidSliderValue(); }
    void hideScorePanel() override { inner->hideScorePanel(); }

private:
    int roundNumber() const;
    void recordPlay(int cardIndex, int id, bool isAuto);

    MatchTable* inner;
    MatchLog* log;
    const CallbreakServer* host = nullptr;
    int dealtRound = 0; // the last round whose deal has been logged
};

} // namespace Callbreak
