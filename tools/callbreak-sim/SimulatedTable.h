// The table of a simulated match: nobody sits at it, so the human's bid is
// the slider's default and the human's cards are the host's forced moves.
// It counts the plays and, when given a log, writes the match log from what
// it is told and from the rule engine's state at that moment.
#pragma once

#include "rules/MatchLog.h"
#include "rules/CallbreakServer.h"
#include "rules/MatchTable.h"

#include <vector>

namespace Callbreak {

class SimulatedTable final : public MatchTable {
public:
    // The slider shows 1 when the bid panel opens.
    static constexpr float defaultSliderValue = 1.0f;

    // `log` may be null; otherwise it must outlive the table.
    explicit SimulatedTable(MatchLog* matchLog) : log(matchLog) {}

    // The host whose game the log reads; set before the match starts.
    void attach(const CallbreakServer& matchHost) { host = &matchHost; }

    void MatchReady(const net::ParamObject& obj) override;
    void CardsReceived(const net::ParamObject& obj) override;
    void BetReceived(int amount, int id) override;
    void StartTimer(int id) override;
    void AutoMoveReceived(int cardIndex, int id) override;
    void autoRemoveCards(int cardIndex) override;
    void ResetSubRound(int winnerID, int hands) override;
    void UpdateScore(int rid, const std::vector<float>& scoresF, const std::vector<float>& tscoresF, bool canShow) override;
    float bidSliderValue() const override { return defaultSliderValue; }
    void hideScorePanel() override {}

    // Writes the match's last line; call once the match is over.
    void endMatch();

    long long plays() const { return playCount; }
    const std::vector<float>& totals() const { return lastTotals; }

private:
    int roundNumber() const;
    void recordPlay(int cardIndex, int id, bool isAuto);

    MatchLog* log;
    const CallbreakServer* host = nullptr;
    long long playCount = 0;
    int dealtRound = 0; // the last round whose deal has been logged
    std::vector<float> lastTotals;
};

} // namespace Callbreak
