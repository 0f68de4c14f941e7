// What the local match host tells the match table, and what it reads from
// it. The table controller implements this; the calls carry the same values
// as the online match messages, so the table treats both modes alike.
//
// The host makes these calls in the middle of its own steps (a deal, a
// play, a turn change). An implementation must not call back into the host
// or its seats from inside them: what it does in answer (the human's bid or
// card) comes from a later input event or frame.
#pragma once

#include "net/wire/ParamObject.h"

#include <vector>

namespace Callbreak {

class MatchTable {
public:
    virtual ~MatchTable() = default;

    // The seats: "p0" ... "p3" (each a seat's written form) and "turnId" 0.
    // Round 1 is dealt while the host is still building its game, so this
    // and the first CardsReceived arrive before CallbreakServer::GetGame()
    // answers.
    virtual void MatchReady(const net::ParamObject& obj) = 0;
    // "cards": the human's 13 card indexes in the order dealt.
    virtual void CardsReceived(const net::ParamObject& obj) = 0;
    virtual void BetReceived(int amount, int id) = 0;
    // The turn of seat `id` starts.
    virtual void StartTimer(int id) = 0;
    // A card chosen by the automatic rule: a bot's, or the human's at the deadline.
    virtual void AutoMoveReceived(int cardIndex, int id) = 0;
    // The host has taken the card the human played by hand.
    virtual void autoRemoveCards(int cardIndex) = 0;
    // Seat `winnerID` took the trick and has now `hands` tricks this round.
    virtual void ResetSubRound(int winnerID, int hands) = 0;
    // Round `rid` (1-5) is scored; both arrays are by player id 1-4.
    virtual void UpdateScore(int rid, const std::vector<float>& scoresF, const std::vector<float>& tscoresF, bool canShow) = 0;

    // The bid slider's current value; the host bids its whole part for the
    // human when bidding time runs out.
    virtual float bidSliderValue() const = 0;
    // Online, closing the score card only hides the table's score panel.
    virtual void hideScorePanel() = 0;
};

} // namespace Callbreak
