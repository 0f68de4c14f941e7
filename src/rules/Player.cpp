/*
 * Holds a seat's hand and carries its bids and plays to the table and the rule engine. Cards
 * arrive through addCard, checkSpadeCards then files them by suit, and throwCard takes them out
 * again, whether chosen by hand or through FindBestCard. The hand is kept three ways, as cards, as
 * indexes and by suit, and these must agree between calls. SetCallbreak has to come before bidding
 * or playing, because both go through callBreak.
 */
#include "rules/Player.h"

#include "base/Log.h"
#include "base/Random.h"
#include "rules/CallbreakGame.h"
#include "rules/CardRules.h"
#include "rules/CallbreakServer.h"

#include <algorithm>

namespace Callbreak {

// Each call takes one draw from the shared random source, even when NewFromParamObject then
// replaces the avatar, so an extra construction shifts every later draw.
Player::Player(int i, std::string n, bool bot)
    : id(i), name(std::move(n)), avatarId(base::Random::shared().Range(0, 6)), isBot(bot)
{
    // A seat holds at most 13 cards; the lists keep their room from round to round.
    for (std::vector<Card>* list : {&currentCards, &currentHeartCards, &currentDiamondCards, &currentClubCards, &currentSpadeCards})
        list->reserve(13);
    currentCardsIndex.reserve(13);
    handsMade.reserve(13);
}

Player Player::NewFromParamObject(const net::ParamObject& obj)
{
    Player player(obj.GetInt("id").value_or(0), obj.GetUtfString("name").value_or(""), obj.GetBool("bot").value_or(false));
    player.totalHandsBid = obj.GetInt("bet").value_or(player.totalHandsBid);
    player.currentHandsCount = obj.GetInt("currentHandsCount").value_or(player.currentHandsCount);
    player.score = obj.GetFloat("score").value_or(player.score);
    player.avatarId = obj.GetInt("avatarID").value_or(player.avatarId);
    player.avatarUrl = obj.GetUtfString("url").value_or(player.avatarUrl);
    return player;
}

// Not the inverse of NewFromParamObject: the trick count goes out as a float under another key,
// and the avatar number is left out.
net::ParamObject Player::toParamObject() const
{
    net::ParamObject obj;
    obj.PutUtfString("name", name);
    obj.PutUtfString("url", avatarUrl);
    obj.PutInt("id", id);
    obj.PutFloat("score", score);
    obj.PutBool("bot", isBot);
    obj.PutFloat("currentHand", static_cast<float>(currentHandsCount));
    obj.PutInt("bet", totalHandsBid);
    return obj;
}

// Both lists grow together because throwCard uses one position for both. The suit lists stay as
// they were until checkSpadeCards.
void Player::addCard(const Card& c)
{
    currentCards.push_back(c);
    currentCardsIndex.push_back(c.index);
}

std::vector<Card>& Player::suitCards(int suit)
{
    switch (suit) {
    case Card::HEARTS: return currentHeartCards;
    case Card::DIAMONDS: return currentDiamondCards;
    case Card::CLUBS: return currentClubCards;
    default: return currentSpadeCards;
    }
}

// Rebuilds the suit lists from scratch, so a repeated call adds no duplicates, and reopens the
// bidding for this seat.
bool Player::checkSpadeCards()
{
    placedBet = false;
    for (int suit = Card::HEARTS; suit <= Card::SPADES; ++suit)
        suitCards(suit).clear();
    // Thirteen indexes make a suit: 12 gives 12 / 13 + 1 = 1, and 13 gives 2.
    for (const Card& card : currentCards)
        suitCards(card.index / 13 + 1).push_back(card);

    if (id == 1) {
        net::ParamObject obj;
        obj.PutIntArray("cards", currentCardsIndex);
        callBreak->table().CardsReceived(obj);
    }
    return currentSpadeCards.empty();
}

void Player::PlaceBet(int i)
{
    if (placedBet) {
        base::Log::write(name, " bid ", i, " dropped: this seat has already bid this round");
        return;
    }
    base::Log::write(name, " Place bet", i);
    currentHandsCount = 0;
    totalHandsBid = i;
    // Set before the calls below, so that a bid arriving from inside them is dropped.
    placedBet = true;
    callBreak->table().BetReceived(i, id);
    callBreak->CheckBets();
}

std::optional<Card> Player::FindBestCard()
{
    // Needs at least one card: on an empty hand size() - 1 wraps round and at() throws.
    base::Log::write("Best ", currentCards.at(currentCards.size() - 1).index);
    return throwCard(automaticCard(currentCardsIndex, ledSuit()), true);
}

// While the trick is empty no suit is led, and whatever currentTrump holds is ignored.
std::optional<int> Player::ledSuit() const
{
    if (callBreak->currentSubRound.cards.empty())
        return std::nullopt;
    return callBreak->currentTrump;
}

// Compares addresses, so a copy of the player whose turn it is does not hold the turn.
bool Player::holdsTurn() const
{
    const CallbreakServer& host = *callBreak->gameExt;
    return host.whoseTurn == this && !callBreak->isBid && !callBreak->isHandOver && !callBreak->isRound && !callBreak->isScoreCard;
}

std::optional<Card> Player::throwCard(int index, bool isAuto)
{
    auto held = std::find(currentCardsIndex.begin(), currentCardsIndex.end(), index);
    // The first reason that applies wins, and checkPlay is asked only about a held card in this
    // seat's turn.
    const char* refusal = held == currentCardsIndex.end() ? ": not held"
                          : !holdsTurn()                  ? ": not this seat's turn"
                          : playingCard                   ? ": this seat is already playing a card"
                          : checkPlay(currentCardsIndex, ledSuit(), index) ? ": the rules do not allow it (follow the suit led, else a spade)"
                                                          : nullptr;
    if (refusal != nullptr) {
        base::Log::write(name, " cannot play card ", index, refusal);
        return std::nullopt;
    }
    const auto position = held - currentCardsIndex.begin();
    // The table hears of the play before the card leaves the hand; a second
    // card from this seat in the meantime would find the hand half-changed.
    playingCard = true;

    Move(index, isAuto);
    callBreak->gameExt->stopTimer();
    // Copied out before the erase, which would shift another card into this position or leave none
    // there.
    const Card card = currentCards[static_cast<std::size_t>(position)];
    base::Log::write(card.index);
    currentCards.erase(currentCards.begin() + position);
    currentCardsIndex.erase(held);
    callBreak->subRound(id, card);
    // The card must have been filed here by checkSpadeCards, since erase needs a position that
    // exists.
    std::vector<Card>& suit = suitCards(card.suit);
    suit.erase(std::find(suit.begin(), suit.end(), card));
    playingCard = false;
    return card;
}

// An automatic play is announced the same way for every seat, the human's included; a play by hand
// is announced only for id 1.
void Player::Move(int i, bool isAuto)
{
    if (id == 1 && !isAuto) {
        base::Log::write("auto remove cards");
        callBreak->table().autoRemoveCards(i);
    } else if (isAuto) {
        callBreak->table().AutoMoveReceived(i, id);
    }
}

void Player::resetCards()
{
    currentCards.clear();
    currentCardsIndex.clear();
    handsMade.clear();
    for (int suit = Card::HEARTS; suit <= Card::SPADES; ++suit)
        suitCards(suit).clear();
    placedBet = false;
    totalHandsBid = 0;
    currentHandsCount = 0;
}

} // namespace Callbreak
