// The table of a simulated match: nobody sits at it, so the human's bid is
// the slider's default and the human's cards are the host's forced moves.
// It counts the plays and keeps the last totals; the match log is written
// by a MatchLogTable in front of it.
#pragma once

#include "rules/MatchTable.h"

#include <vector>

namespace Callbreak {

class SimulatedTable final : public MatchTable {
public:
    // The slider shows 1 when the bid panel opens.
    static constexpr float defaultSliderValue = 1.0f;

    void MatchReady(const net::ParamObject&) override {}
    void CardsReceived(const net::ParamObject&) override {}
    void BetReceived(int, int) override {}
    void StartTimer(int) override {}
    void AutoMoveReceived(int, int) override { ++playCount; }
    void autoRemoveCards(int) override { ++playCount; }
    void ResetSubRound(int, int) override {}
    void UpdateScore(int, const std::vector<float>&, const std::vector<float>& tscoresF, bool) override { lastTotals = tscoresF; }
    float bidSliderValue() const override { return defaultSliderValue; }
    void hideScorePanel() override {}

    long long plays() const { return playCount; }
    const std::vector<float>& totals() const { return lastTotals; }

private:
    long long playCount = 0;
    std::vector<float> lastTotals;
};

} // namespace Callbreak
