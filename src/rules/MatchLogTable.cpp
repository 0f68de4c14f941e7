#include "rules/MatchLogTable.h"

namespace Callbreak {

int MatchLogTable::roundNumber() const
{
    return static_cast<int>(host->GetGame()->rounds.size()) + 1;
}

void MatchLogTable::MatchReady(const net::ParamObject& obj)
{
    std::vector<LoggedSeat> seats;
    for (int i = 0; i < 4; ++i)
        if (auto seat = obj.GetParamObject("p" + std::to_string(i)))
            seats.push_back({seat->GetInt("id").value_or(0), seat->GetUtfString("name").value_or(""), seat->GetBool("bot").value_or(false)});
    log->match(seats);
    inner->MatchReady(obj);
}

void MatchLogTable::BetReceived(int amount, int id)
{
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
    inner->BetReceived(amount, id);
}

void MatchLogTable::recordPlay(int cardIndex, int id, bool isAuto)
{
    // The table hears of a play before the rule engine takes the card, so
    // the trick in progress is the one after those already completed.
    const CallbreakGame& game = *host->GetGame();
    log->play(roundNumber(), static_cast<int>(game.currentRound.subRounds.size()) + 1, id, cardIndex, isAuto);
}

void MatchLogTable::AutoMoveReceived(int cardIndex, int id)
{
    recordPlay(cardIndex, id, true);
    inner->AutoMoveReceived(cardIndex, id);
}

void MatchLogTable::autoRemoveCards(int cardIndex)
{
    recordPlay(cardIndex, 1, false);
    inner->autoRemoveCards(cardIndex);
}

void MatchLogTable::ResetSubRound(int winnerID, int hands)
{
    const CallbreakGame& game = *host->GetGame();
    log->trick(roundNumber(), static_cast<int>(game.currentRound.subRounds.size()), winnerID, hands);
    inner->ResetSubRound(winnerID, hands);
}

void MatchLogTable::UpdateScore(int rid, const std::vector<float>& scoresF, const std::vector<float>& tscoresF, bool canShow)
{
    log->score(rid, scoresF, tscoresF);
    // The fifth score ends the match: nothing after it changes a total.
    if (rid == CallbreakGame::maxRounds)
        log->end(tscoresF);
    inner->UpdateScore(rid, scoresF, tscoresF, canShow);
}

} // namespace Callbreak
