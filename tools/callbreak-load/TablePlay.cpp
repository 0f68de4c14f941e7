/*
 * Turns each match message into a change of the hand and trick and, for a new hand or this
 * player's own turn, into a reply chosen from them. The card played depends on the messages before
 * it, so they must be handled in the order they came.
 */
#include "TablePlay.h"

#include "rules/CardRules.h"

#include <algorithm>

namespace loadplay {

std::optional<Answer> TablePlay::handle(const std::string& command, const net::ParamObject& params)
{
    if (command == "mycards") {
        hand = params.GetIntArray("cards").value_or(std::vector<int>{});
        ledSuit.reset();
        cardsInTrick = 0;
        net::ParamObject bid;
        bid.PutInt("bet", 3);
        bid.PutInt("id", me);
        return Answer{"bet", bid};
    }
    if (command == "move" || command == "autoMove") {
        const int card = params.GetInt("card").value_or(-1);
        if (cardsInTrick++ == 0)
            ledSuit = Callbreak::suitOf(card);
        // A chosen card leaves the hand only when the server reports it played, so a refused move
        // keeps it.
        if (params.GetInt("t") == me)
            std::erase(hand, card);
    } else if (command == "handWinner") {
        ledSuit.reset();
        cardsInTrick = 0;
    } else if (command == "setTurn" && params.GetInt("turnId") == me && !hand.empty()) {
        net::ParamObject move;
        move.PutInt("index", Callbreak::legalCards(hand, ledSuit).front());
        move.PutInt("id", me);
        return Answer{"move", move};
    } else if (command == "updateScore") {
        ++scored;
    }
    return std::nullopt;
}

} // namespace loadplay
