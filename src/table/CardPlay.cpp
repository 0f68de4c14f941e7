// The table between a deal and the end of a trick: the hand arrives and is
// fanned out, the bid is chosen within a countdown, each turn is marked and
// timed, the local player may press only the cards the table allows, and
// every card played flies to the middle of the table.
#include "table/CallbreakController.h"

#include "base/Log.h"
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "menu/AudioController.h"
#include "online/Settings.h"
#include "rules/CallbreakServer.h"
#include "table/CardObject.h"
#include "table/CircleFillHandler.h"
#include "table/ScoreFormat.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Callbreak {

namespace {

constexpr float dealtStartAngle = 84;
constexpr float dealtSpan = 13;

// Where a seat's played card appears, its scale there, and where it lands
// (table coordinates; a side seat keeps its height).
struct Flight {
    // Starting point of the flight; ThrowCardAnim replaces x for seat 0 with the position of the
    // widget that was played.
    engine::Vec2 placedAt;
    float placedScale;
    engine::Vec2 landsAt;
};
// Indexed by seat as GetPlayerInUI numbers them, with the local player at 0.
constexpr std::array<Flight, 4> flights{{
    {{0, -352}, 1, {0, -130}},                                   // bottom: x from the played widget
    {{500, -50}, 0.4f, {CallbreakController::offsetPos, -50}},   // right
    {{-200, 252}, 0.4f, {0, 30}},                                // top
    {{-700, -50}, 0.4f, {-CallbreakController::offsetPos, -50}}, // left
}};
// Shared end scale: the local card shrinks to it from 1, while the other seats' cards grow to it
// from 0.4.
constexpr float landedScale = 0.6f;

} // namespace

CardObject& CallbreakController::cardOf(int i) const { return *handWidget(i).getController<CardObject>(); }

// --- The deal and the bids ----------------------------------------------------

void CallbreakController::CardsReceived(const net::ParamObject& obj)
{
    // Opens the bidding together with a full countdown; SendBet ends both by clearing isBid and
    // bidTimer.
    isBid = true;
    auto& countdown = *bidTimerSlider->slider;
    bidTimer = countdown.maxValue;
    countdown.setValue(bidTimer);
    betPanel->setActive(true);
    scorePanel->setActive(false);
    cardsTransform->setActive(true);

    // A message without "cards" gives an empty hand, and the loop below then shows no widgets.
    std::vector<int> cards = obj.GetIntArray("cards").value_or(std::vector<int>{});
    currentCardsCount = static_cast<int>(cards.size());
    // The fan starts from the constants of a full deal; RadialUpdate takes over as cards leave the
    // hand.
    cardsTransform->radialLayout->startAngle = dealtStartAngle;
    cardsTransform->radialLayout->span = dealtSpan;
    // Must run before the loop: it empties currentPlayerCards, which the loop refills by
    // push_back. Called later, it would wipe the new hand.
    ResetBetValue();
    for (std::size_t i = 0; i < cards.size() && i < handWidgets.size(); ++i) {
        engine::Node& widget = handWidget(static_cast<int>(i));
        Card card(cards[i]);
        widget.image->sprite = cardsSprite[static_cast<std::size_t>(card.index)];
        currentPlayerCards.push_back(card);
        // The card is stored twice under the same index: in currentPlayerCards for sorting, and in
        // the widget's CardObject for the playable checks and the press.
        cardOf(static_cast<int>(i)).card = card;
        widget.setActive(true);
        widget.button->interactable = true;
    }
    // Sorting needs the complete list, so it waits until the loop has filled it.
    orderHand();
    // Starts at 1 because seat 0 is the local hand, shown face up by the widgets above.
    for (int seat = 1; seat < 4; ++seat)
        for (engine::Node* back : playerTranforms[static_cast<std::size_t>(seat)].cardBacks)
            back->setActive(true);
}

void CallbreakController::orderHand()
{
    // Widget i keeps card i; only the fan's order is chosen, so that the
    // player reads the hand by suit, high cards first: spades, hearts,
    // clubs, diamonds (black and red alternate).
    constexpr std::array<int, 5> suitRank{0, 1, 3, 2, 0}; // by suit 1-4
    // Holds widget indexes, not cards, so sorting it leaves the pairing of widget and card
    // untouched.
    std::vector<int> order(currentPlayerCards.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    // Lower suit rank comes first, and within a suit the higher value. For example, widgets 0, 1
    // and 2 holding suits 2, 4 and 1 have ranks 3, 0 and 1, so the order becomes 1, 2, 0.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const Card& x = currentPlayerCards[static_cast<std::size_t>(a)];
        const Card& y = currentPlayerCards[static_cast<std::size_t>(b)];
        int rx = suitRank[static_cast<std::size_t>(x.suit)], ry = suitRank[static_cast<std::size_t>(y.suit)];
        return rx != ry ? rx < ry : x.value > y.value;
    });
    for (std::size_t place = 0; place < order.size(); ++place)
        handWidget(order[place]).setSiblingIndex(place);
}

// Clears what belongs to one deal: the bid and trick counts of the seats, the cards of the running
// trick and the local hand. A caller that still needs the old hand must read it first.
void CallbreakController::ResetBetValue()
{
    for (std::size_t seat = 0; seat < players.size(); ++seat) {
        playerTranforms[seat].bidTxt->text->text = "-";
        playerTranforms[seat].bidBadge->image->color = negativeRed;
        players[seat].currentHandsCount = 0;
        players[seat].totalHandsBid = 0;
    }
    currentCards.clear();
    currentPlayerCards.clear();
}

void CallbreakController::SendBet()
{
    const float chosen = slider->slider->value();
    const int bid = static_cast<int>(chosen);
    // A solo bid goes straight into the local host's first player, and clearing the game's isBid
    // tells it that the bid is in. Online the same number travels as a "bet" message with this
    // player's id.
    if (Settings::isSinglePlayer) {
        if (gameExt != nullptr && gameExt->GetGame() != nullptr) {
            gameExt->playersList[0].PlaceBet(bid);
            gameExt->GetGame()->isBid = false;
        }
    } else if (isConnected) {
        EnableStatusPanel("Waiting for other players to bid.");
        net::ParamObject message;
        message.PutInt("bet", bid);
        message.PutInt("id", pIndex);
        send("bet", message);
    }
    // Bidding is closed locally without waiting for an answer.
    bidTimer = 0;
    isBid = false;
    betPanel->setActive(false);
    playerTranforms[0].bidTxt->text->text = "0/" + defaultNumberFormat(chosen);
}

void CallbreakController::BetReceived(int amount, int id)
{
    // Ids come from the match, seats are positions on this screen; a negative seat means the id
    // has no place here and the bid is ignored.
    int seat = GetPlayerInUI(id);
    if (seat < 0)
        return;
    Player& player = players[static_cast<std::size_t>(seat)];
    player.totalHandsBid = amount;
    player.currentHandsCount = 0;
    playerTranforms[static_cast<std::size_t>(seat)].bidBadge->image->color = negativeRed;
    playerTranforms[static_cast<std::size_t>(seat)].bidTxt->text->text = "0/" + std::to_string(amount);
}

// --- Turns ----------------------------------------------------------------------

void CallbreakController::StartTimer(int id)
{
    // Each turn begins with the full time. DropCard requires timerStarted as well as isMyTurn, so
    // both must be set before a press can play a card.
    timer = timeValue;
    timerStarted = true;
    SetCurrentTurn(GetPlayerInUI(id));
    DisableStatus();
}

void CallbreakController::SetCurrentTurn(int seat)
{
    // Resets the four seats first, so the previous player's ring goes out before the new one is
    // lit.
    DefaultPlayerAvatar();
    if (seat < 0 || seat >= 4)
        return;
    SeatWidgets& widgets = playerTranforms[static_cast<std::size_t>(seat)];
    // The ring takes the place of the plain avatar frame, and DefaultPlayerAvatar swaps them back.
    widgets.avatarFrame->setActive(false);
    widgets.turnRing->node().setActive(true);
    widgets.turnRing->fillValue = 1;
    currentWhiteImage = widgets.avatarFrame;
    timerHandler = widgets.turnRing;
    // The hand is locked for whoever's turn it is; only the seat 0 path below opens cards again.
    DisableAllCards();
    if (seat != 0) {
        isMyTurn = false;
        return;
    }
    isMyTurn = true;
    if (AudioController::Instance != nullptr && mainPlayerSource != nullptr)
        AudioController::Instance->Play(*mainPlayerSource, AudioController::turnSound);
    // With cards already in the trick the hand is narrowed to what may follow; when leading, the
    // whole hand is open.
    if (!currentCards.empty())
        SuggestCards();
    else
        EnableAllCards();
}

void CallbreakController::DefaultPlayerAvatar()
{
    for (SeatWidgets& seat : playerTranforms) {
        seat.avatarFrame->setActive(true);
        seat.turnRing->node().setActive(false);
    }
}

// --- Which cards may be played ----------------------------------------------------

template <class Playable>
bool CallbreakController::enableWhere(Playable playable)
{
    bool any = false;
    for (int i = 0; i < static_cast<int>(handWidgets.size()); ++i) {
        engine::Node& widget = handWidget(i);
        // A played card's widget is hidden but still holds its card. Without the activeSelf test
        // it could pass as playable, and the fallback to other suits would not happen.
        bool playableNow = widget.activeSelf() && playable(cardOf(i).card);
        widget.button->interactable = playableNow;
        any = any || playableNow;
    }
    return any;
}

void CallbreakController::SuggestCards()
{
    // First choice is the suit that was led. With hearts led, a hand holding hearts may play only
    // those; without hearts it moves on to spades, and without spades to the whole hand.
    if (!enableWhere([this](const Card& card) { return card.suit == currentTrump; }))
        EnableSpadeCards();
}

void CallbreakController::EnableSpadeCards()
{
    // Last step of the fallback: with neither the led suit nor a spade, the player may discard
    // freely.
    if (!enableWhere([](const Card& card) { return card.suit == Card::SPADES; }))
        EnableAllCards();
}

void CallbreakController::EnableAllCards()
{
    for (engine::Node* widget : handWidgets) {
        widget->button->interactable = true;
        widget->localScale = {1, 1, 1};
    }
}

void CallbreakController::DisableAllCards()
{
    for (engine::Node* widget : handWidgets) {
        widget->button->interactable = false;
        widget->localScale = {1, 1, 1};
    }
}

// --- Cards played -----------------------------------------------------------------

void CallbreakController::ThrowCard(int index, engine::Vec3 localPos)
{
    if (mainPlayerSource != nullptr)
        mainPlayerSource->stop();
    playerTranforms[0].turnRing->node().setActive(false);
    playerTranforms[0].avatarFrame->setActive(true);
    addToTrick(index);
    // The count must drop before RadialUpdate, which sizes the fan from it.
    --currentCardsCount;
    RadialUpdate();
    ThrowCardAnim(0, index, localPos);
    // Locks the rest of the hand until SetCurrentTurn opens it for a later turn.
    DisableAllCards();
    // The table has already shown the play; this passes it on, to the local host in a solo match
    // or to the server online.
    if (Settings::isSinglePlayer) {
        if (gameExt != nullptr)
            gameExt->playersList[0].throwCard(index, false);
    } else {
        net::ParamObject message;
        message.PutInt("index", index);
        message.PutInt("id", pIndex);
        send("move", message);
    }
}

void CallbreakController::ThrowCardAnim(int seat, int cardId, engine::Vec3 startPos)
{
    if (seat < 0 || seat >= 4)
        return;
    engine::Node& card = *tableCards[static_cast<std::size_t>(seat)];
    card.image->sprite = cardsSprite[static_cast<std::size_t>(cardId)];
    card.setActive(true);
    card.setAsLastSibling(); // the latest card lies on top
    if (AudioController::Instance != nullptr && cardSources[static_cast<std::size_t>(seat)] != nullptr)
        AudioController::Instance->PlayOneShot(*cardSources[static_cast<std::size_t>(seat)], AudioController::cardLandsSound);
    const Flight& flight = flights[static_cast<std::size_t>(seat)];
    auto& tweens = engine().tweens();
    // Done before the new position is set, otherwise an old tween could keep pulling the card away
    // from its start.
    tweens.kill(card); // a sweep or flight still running on this card
    // A local card played at x 120 starts at (120, -352) and flies to (0, -130); for the other
    // seats startPos has no effect.
    float x = seat == 0 ? startPos.x : flight.placedAt.x;
    card.localPosition = {x, flight.placedAt.y, 0};
    card.localScale = {flight.placedScale, flight.placedScale, 1};
    card.localEulerAngles = {};
    tweens.moveLocal(card, {flight.landsAt.x, flight.landsAt.y, 0}, animTime);
    tweens.scale(card, landedScale, animTime);
}

void CallbreakController::MoveReceived(int cardId, int id)
{
    timerStarted = false;
    // The player's own move was added to the trick by ThrowCard, so handling it again here would
    // count the card twice.
    if (id == pIndex)
        return;
    addToTrick(cardId);
    int seat = GetPlayerInUI(id);
    ThrowCardAnim(seat, cardId, {0, 0, 0});
    hideOneCardBack(seat);
}

void CallbreakController::hideOneCardBack(int seat)
{
    // Seat 0 has no backs to hide, and a negative seat belongs to no one on screen.
    if (seat < 1 || seat > 3)
        return;
    auto& backs = playerTranforms[static_cast<std::size_t>(seat)].cardBacks;
    if (backs.empty())
        return;
    // The first back of the row goes to its end, hidden: each play hides
    // one more.
    engine::Node* first = backs.front();
    first->setActive(false);
    first->setAsLastSibling();
    // Keeps the vector in step with the sibling order: A, B, C becomes B, C, A with A hidden, so
    // the next call hides B.
    std::rotate(backs.begin(), backs.begin() + 1, backs.end());
}

// Handles a move that was made for a player. Unlike MoveReceived it also processes the local id,
// because ThrowCard did not run for that card: the count, fan and widget are updated here.
void CallbreakController::AutoMoveReceived(int cardIndex, int id)
{
    timerStarted = false;
    addToTrick(cardIndex);
    engine::Vec3 start{0, 0, 0};
    int seat = GetPlayerInUI(id);
    if (id == pIndex) {
        --currentCardsCount;
        RadialUpdate();
        start = removeCardWidget(cardIndex);
    } else {
        hideOneCardBack(seat);
    }
    ThrowCardAnim(seat, cardIndex, start);
}

void CallbreakController::addToTrick(int cardIndex)
{
    Card card(cardIndex);
    currentCards.push_back(card);
    // The first card of a trick fixes currentTrump, which therefore holds the led suit that
    // SuggestCards looks for.
    if (currentCards.size() == 1)
        currentTrump = card.suit;
}

// Finds the widget by card index, hides it and returns its position as the start of the flight, or
// zero when no widget holds the card.
engine::Vec3 CallbreakController::removeCardWidget(int cardIndex)
{
    for (int i = 0; i < static_cast<int>(handWidgets.size()); ++i) {
        if (cardOf(i).card.index != cardIndex)
            continue;
        engine::Node& widget = handWidget(i);
        widget.setActive(false);
        engine::Vec2 at = widget.worldPosition();
        return {at.x, at.y, 0};
    }
    return {0, 0, 0};
}

void CallbreakController::RadialUpdate()
{
    auto& fan = *cardsTransform->radialLayout;
    float span = static_cast<float>(currentCardsCount);
    // Keeps the fan centred on 90.5 as it shrinks: 13 cards give start 84 and span 13, the values
    // of the deal, and 5 cards give start 88 and span 5.
    float start = 90.5f - 0.5f * static_cast<float>(currentCardsCount);
    // Small hands use a span derived from the start angle: two cards start at 89.5 and span 1.05,
    // and a single card starts at 90 with span 0.
    if (span < 3)
        span = (90 - start) * 2.1f;
    fan.startAngle = start;
    fan.span = span;
}

} // namespace Callbreak
