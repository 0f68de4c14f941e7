#include "SimulatedTable.h"

namespace Callbreak {

int SimulatedTable::roundNumber() const
{
    return static_cast<int>(host->GetGame()->rounds.size()) + 1;
}

void SimulatedTable::MatchReady(const net::ParamObject& obj)
{
    if (log == nullptr)
        return;
    std::vector<LoggedSeat> seats;
    for (int i = 0; i < 4; ++i) {
        auto seat = obj.GetParamObject("p" + std::to_string(i));
        if (seat)
            seats.push_back({seat->GetInt("id").value_or(0), seat->GetUtfString("name").value_or(""), seat->GetBool("bot").value_or(false)});
    }
    log->match(seats);
}

void SimulatedTable::CardsReceived(const net::ParamObject&) {}

void SimulatedTable::BetReceived(int amount, int id)
{
    if (log == nullptr)
        return;
    // Bids open only once every seat holds its 13 cards, so the first bid of
    // a round is the moment to log the whole deal.
    const int round = roundNumber();
    if (dealtRound != round) {
        std::array<std::vector<int>, 4> hands;
        for (std::size_t k = 0; k < hands.size(); ++k)
            hands[k] = host->playersList[k].currentCardsIndex;
        log->deal(round, hands);
        dealtRound = round;
    }
    log->bid(round, id, amount);
}

void SimulatedTable::StartTimer(int) {}

void SimulatedTable::recordPlay(int cardIndex, int id, bool isAuto)
{
    ++playCount;
    if (log == nullptr)
        return;
    // The table hears of a play before the rule engine takes the card, so
    // the trick in progress is the one after those already completed.
    const CallbreakGame& game = *host->GetGame();
    log->play(roundNumber(), static_cast<int>(game.currentRound.subRounds.size()) + 1, id, cardIndex, isAuto);
}

void SimulatedTable::AutoMoveReceived(int cardIndex, int id)
{
    recordPlay(cardIndex, id, true);
}

void SimulatedTable::autoRemoveCards(int cardIndex)
{
    recordPlay(cardIndex, 1, false);
}

void SimulatedTable::ResetSubRound(int winnerID, int hands)
{
    if (log == nullptr)
        return;
    const CallbreakGame& game = *host->GetGame();
    log->trick(roundNumber(), static_cast<int>(game.currentRound.subRounds.size()), winnerID, hands);
}

void SimulatedTable::UpdateScore(int rid, const std::vector<float>& scoresF, const std::vector<float>& tscoresF, bool)
{
    lastTotals = tscoresF;
    if (log != nullptr)
        log->score(rid, scoresF, tscoresF);
}

void SimulatedTable::endMatch()
{
    if (log != nullptr)
        log->end(lastTotals);
}

} // namespace Callbreak
