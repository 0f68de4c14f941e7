// One seat at the table: bid, tricks, running score and, in solo play, its
// cards and the computer player's choices.
#pragma once

#include "net/wire/ParamObject.h"
#include "rules/Card.h"
#include "rules/Hand.h"

#include <optional>
#include <string>
#include <vector>

namespace Callbreak {

class CallbreakGame;

class Player {
public:
    int id;                // 1-4; the human is 1
    std::string name;
    std::string avatarUrl; // online players only
    int totalHandsBid = 0;
    int avatarId;
    int currentHandsCount = 0; // tricks won this round
    float score = 0.0f;        // running match total
    bool placedBet = false;
    bool isBot;
    std::vector<Card> currentCards; // in the order dealt, played cards removed
    std::vector<Card> currentHeartCards;
    std::vector<Card> currentDiamondCards;
    std::vector<Card> currentClubCards;
    std::vector<Card> currentSpadeCards;
    std::vector<int> currentCardsIndex; // parallel to currentCards
    std::vector<Hand> handsMade;        // one per trick won this round
    CallbreakGame* callBreak = nullptr; // the solo rule engine this seat plays in

    // `avatarId` is drawn from the engine random source, 0-5.
    Player(int i, std::string n, bool bot);

    // A seat from the server's form: "id", "name", "bot", "bet",
    // "currentHandsCount", "score", "avatarID", "url". Absent keys leave the
    // field as the constructor set it.
    static Player NewFromParamObject(const net::ParamObject& obj);
    // The host's form: "name", "url", "id", "score", "bot", "currentHand"
    // (float), "bet", in this order.
    net::ParamObject toParamObject() const;

    void SetCallbreak(CallbreakGame* call) { callBreak = call; }
    void addCard(const Card& c);

    // Sorts the dealt hand into suits and, for the human, sends it to the
    // table. True when the seat holds no spade.
    bool checkSpadeCards();

    // Records the bid, tells the table and moves the bidding on. A seat bids
    // once a round: a second bid (one arriving after the host has already
    // bid for the human) is logged and dropped.
    void PlaceBet(int i);

    // Plays the card the automatic rule picks: the last card dealt of the
    // suit led, else the last spade, else the last card held.
    std::optional<Card> FindBestCard();

    // Plays the held card `index`. Answers nothing, and changes nothing,
    // when the seat does not hold that card, it is not this seat's turn, or
    // the rules do not allow the card (checkPlay: follow the suit led, else
    // play a spade).
    std::optional<Card> throwCard(int index, bool isAuto);

    // Tells the table about a play.
    void Move(int i, bool isAuto);

    void addScore(float tempScore) { score += tempScore; }
    // Clears the round: cards, tricks, bid. The score carries over.
    void resetCards();
    int getCurrentHandsCount() const { return static_cast<int>(handsMade.size()); }

    int GetCurrentHandsCount() const { return currentHandsCount; }
    void SetCurrentHandsCount(int x) { currentHandsCount = x; }
    int GetTotalHandsBids() const { return totalHandsBid; }
    void SetTotalHandsBids(int x) { totalHandsBid = x; }
    int getTotalHandsBid() const { return totalHandsBid; }
    int GetId() const { return id; }
    const std::string& GetName() const { return name; }
    float GetScore() const { return score; }
    void SetScore(float tempScore) { score = tempScore; }
    const std::string& GetAvatarUrl() const { return avatarUrl; }
    const std::string& getAvatarUrl() const { return avatarUrl; }

private:
    std::vector<Card>& suitCards(int suit);
    bool holdsTurn() const;
    // The suit of the current trick's first card; none while it is empty.
    std::optional<int> ledSuit() const;

    bool playingCard = false; // inside throwCard
};

} // namespace Callbreak
