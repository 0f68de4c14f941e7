// The match table: the controller of the table scene "GamePlay". It shows
// one match of four players, whoever runs it: in solo play the local match
// host sits on the same scene object and calls the handlers below directly
// (through MatchTable); online the table takes over the menu's game-server
// connection and follows the match messages the room extension sends.
//
// The operations are grouped in four files: set-up, the per-frame work,
// seating, dispatch and leaving (CallbreakController.cpp); bidding, turns
// and card play (CardPlay.cpp); tricks won, the scorecard and the winner
// (Scorecard.cpp); a lost connection and the rejoin (Rejoin.cpp).
//
// Online play: the set-up reads the connection from ConnectionHolder and
// subscribes OnExtensionResponse and OnConnectionLost; the per-frame work
// drives it. ServerConnect and the On... handlers below are the whole
// rejoin path on net::Client; they are what the online flows complete and
// test against a server.
#pragma once

#include "engine/Controller.h"
#include "engine/Sprite.h"
#include "engine/Tween.h"
#include "net/Client.h"
#include "rules/Card.h"
#include "rules/MatchAds.h"
#include "rules/MatchTable.h"
#include "rules/Player.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace engine {
struct AudioSource;
}

namespace Callbreak {

class CallbreakServer;
class CardObject;
class CircleFillHandler;
class ScrollingTexture;
class TableAccount;
class WinnerPanel;

// The widgets of one seat.
struct SeatWidgets {
    engine::Node* nameTxt = nullptr;
    engine::Node* bidBadge = nullptr; // a coloured background
    engine::Node* bidTxt = nullptr;
    engine::Node* scoreTxt = nullptr;
    engine::Node* avatarFrame = nullptr; // hidden during the seat's turn
    CircleFillHandler* turnRing = nullptr; // shown only during the seat's turn
    engine::Node* avatar = nullptr;
    std::vector<engine::Node*> cardBacks; // seats 1 to 3: 13 face-down cards
};

// A header cell of the scorecard: the seat's name and a winner marker.
struct ScoreHeaderCell {
    engine::Node* nameTxt = nullptr;
    engine::Node* winnerMark = nullptr;
};

class CallbreakController : public engine::Controller, public MatchTable {
public:
    static constexpr float timeValue = 6.5f; // seconds of a turn
    static constexpr float animTime = 0.2f;  // every card movement and scaling
    static constexpr float delayTime = 0.2f; // before a won trick disappears
    static constexpr float offsetPos = 70;   // side seats' played cards from the centre
    // On the local player's turn, the warning sounds from this many seconds left.
    static constexpr float warningTime = 4;
    // Seconds between keep-alive messages while connected.
    static constexpr float keepAliveTime = 6;
    static constexpr int maxRounds = 5;

    // The live table, or null; the card widgets, the winner panel and the
    // menu's connection handler reach it here.
    static CallbreakController* instance;

    // --- Match state -------------------------------------------------------
    // The four players in seat order (seat 0 first, the local player); the
    // end of the match re-orders it by total. The table's own copies.
    std::vector<Player> players;
    int pIndex = 1; // the local player's id, 1-4
    int lastRoomId = -1;
    CallbreakServer* gameExt = nullptr; // solo only
    bool isConnected = false;
    int currentTurnPlayerId = 0;
    int currentRound = 1;
    int currentTrump = -1; // the suit led in the current trick; -1 when it is empty
    std::vector<Card> currentCards;       // the current trick, in play order
    std::vector<Card> currentPlayerCards; // this round's 13 cards; entry i is hand widget i
    int currentCardsCount = 0;
    bool isMyTurn = false;
    bool timerStarted = false;
    float timer = 0;
    bool isBid = false;
    float bidTimer = 0;
    float idleTimer = keepAliveTime;
    std::shared_ptr<net::Client> connection; // online only
    CircleFillHandler* timerHandler = nullptr;
    engine::Node* currentWhiteImage = nullptr;

    // --- Scene elements (set by the scene set-up) ---------------------------
    std::array<SeatWidgets, 4> playerTranforms;
    engine::Node* cardsTransform = nullptr; // the hand: a radial layout over the 13 card widgets
    // Hand widget i (a child of cardsTransform carrying a CardObject); the
    // fan's order of the children is the hand's display order.
    std::vector<engine::Node*> handWidgets;
    std::array<engine::Node*, 4> tableCards{};
    std::vector<engine::SpritePtr> cardsSprite; // 52, by card index
    std::vector<engine::SpritePtr> avatarSprites;
    std::array<engine::AudioSource*, 4> cardSources{};
    engine::AudioSource* mainPlayerSource = nullptr;
    engine::Node* waitingPanel = nullptr;
    engine::Node* matchMakingText = nullptr;
    std::array<ScrollingTexture*, 4> scrollingTextures{};
    engine::Node* betPanel = nullptr;
    engine::Node* slider = nullptr;         // the bid chooser (a slider)
    engine::Node* bidTimerSlider = nullptr; // the bid countdown bar (a slider; its maximum is the bid time)
    engine::Node* statusPanel = nullptr;
    engine::Node* msgTxt = nullptr;
    engine::Node* roundTxt = nullptr;
    engine::Node* scorePanel = nullptr;
    std::array<ScoreHeaderCell, 4> scorePlayerPanel;
    std::array<std::array<engine::Node*, 4>, maxRounds> scoreRows{};
    std::array<engine::Node*, 4> totalRow{};
    engine::Node* homeBtn = nullptr;
    engine::Node* closeBtn = nullptr;
    engine::Node* winnerPanel = nullptr;
    engine::Node* connectionLostPanel = nullptr;
    engine::Node* rejoinBtn = nullptr;
    engine::Node* quitBtn = nullptr;
    engine::Color positive{0.45f, 0.9f, 0.45f, 1};
    engine::Color negative{1, 0.45f, 0.4f, 1};
    engine::Color negativeRed{0.8f, 0.2f, 0.18f, 1};
    engine::Color positiveGreen{0.15f, 0.65f, 0.3f, 1};

    // --- Services (set by the scene set-up) ---------------------------------
    TableAccount* account = nullptr;
    MatchAds* ads = nullptr;

    // --- Engine calls -------------------------------------------------------
    // Set-up (first start phase) and the solo start (second).
    void onStart() override;
    void onLateStart() override;
    void onUpdate() override;
    void onDestroy() override;

    // --- Seating, dispatch, leaving -----------------------------------------
    void OnExtensionResponse(const net::Event& event);
    void Match(const net::ParamObject& obj);
    void MatchReady(const net::ParamObject& obj) override;
    void StartGame();
    // The seat of the first player with this id, -1 when none.
    int GetPlayerInUI(int id) const;
    void EnableStatusPanel(const std::string& text);
    void DisableStatus();
    void GoHome();
    void ForceGoHome();
    void KillConnection();

    // --- Bidding, turns and card play ---------------------------------------
    void CardsReceived(const net::ParamObject& obj) override;
    void ResetBetValue();
    void SendBet();
    void BetReceived(int amount, int id) override;
    void StartTimer(int id) override;
    void SetCurrentTurn(int seat);
    void DefaultPlayerAvatar();
    void SuggestCards();
    void EnableSpadeCards();
    void EnableAllCards();
    void DisableAllCards();
    void ThrowCard(int index, engine::Vec3 localPos);
    void ThrowCardAnim(int seat, int cardId, engine::Vec3 startPos);
    void MoveReceived(int cardId, int id);
    void AutoMoveReceived(int cardIndex, int id) override;
    // Hides the hand widget showing the card; the host calls it after the
    // human's own play (when the widget is hidden already).
    void autoRemoveCards(int cardIndex) override { removeCardWidget(cardIndex); }
    void RadialUpdate();

    // --- Tricks, scorecard, winner ------------------------------------------
    void ResetSubRound(int winnerID, int hands) override;
    void UpdateScore(int rid, const std::vector<float>& scoresF, const std::vector<float>& tscoresF, bool canShow) override;
    void ShowScorecard();
    void CloseScorecard();
    void onAdClose();
    void DecalreWinner(int winId);
    void GiveReward();
    int GetRewardChipByRoomID() const;
    void ShowWinnerPanel();
    void SortPlayerByScore();

    // --- Reconnection -------------------------------------------------------
    void OnConnectionLost(const net::Event& event);
    void ServerConnect();
    void OnConnection(const net::Event& event);
    void OnConnectionRetry(const net::Event& event);
    void OnConnectionResume(const net::Event& event);
    void OnLogin(const net::Event& event);
    void OnLoginError(const net::Event& event);
    void OnRoomJoin(const net::Event& event);
    void OnRoomJoinError(const net::Event& event);
    void RejoinMatch(const net::ParamObject& obj);
    void CardsUpdate(bool isSameRound, const std::vector<int>& list, const std::vector<int>& initList);

    // --- What the host reads -------------------------------------------------
    float bidSliderValue() const override;
    void hideScorePanel() override;

private:
    // Hides the first hand widget (0 to 12) whose card has this id and
    // answers its world position; (0, 0, 0) when no widget has it.
    engine::Vec3 removeCardWidget(int cardIndex);
    engine::Node& handWidget(int i) const { return *handWidgets[static_cast<std::size_t>(i)]; }
    CardObject& cardOf(int i) const;
    // Shown widgets enabled when `playable` says so, the others disabled.
    template <class Playable>
    bool enableWhere(Playable playable);
    void setBidLabel(int seat);
    // The label, and the badge green once the seat has made its bid.
    void showTricksAgainstBid(int seat);
    // The round label, "R/5".
    void showRound(int round);
    void showScoreCell(engine::Node* cell, float value);
    // Sends a match request to the last joined room when connected.
    void send(const std::string& command, const net::ParamObject& params);
    void subscribe(net::Client& client, bool rejoining);
    void keepAlive();
    void playSound(int effect);
    // Shows the loaded interstitial; `onAdClose` follows when it closes,
    // if the table is still there.
    void showInterstitial();
    void hideOneCardBack(int seat);
    // A card onto the trick; the first one sets the suit led.
    void addToTrick(int cardIndex);
    // The hand's display order, best suits and cards first (see CardPlay.cpp).
    void orderHand();
};

} // namespace Callbreak
