/*
 * Runs a match as steps that the host's clock, the bids and the played cards set off. A round goes
 * from dealCards through CheckBets to subRound for each card; the fourth card settles the trick,
 * and after a pause the host calls checkNewSubround, then endCurrentRound after the last trick.
 * The flags isBid, isHandOver, isRound and isScoreCard tell the host which pause it is timing, so
 * each step must set them before the clock runs on. Player ids start at 1, so an id's list
 * position is one less.
 */
#include "rules/CallbreakGame.h"

#include "base/Log.h"
#include "rules/CardRules.h"
#include "rules/CallbreakServer.h"

#include <algorithm>

namespace Callbreak {

namespace {
constexpr int cardsPerPlayer = 13;
constexpr int playersPerTrick = 4;
constexpr int botBid = 2;
} // namespace

CallbreakGame::CallbreakGame(CallbreakServer& ext) : gameExt(&ext)
{
    rounds.reserve(maxRounds);
    for (Player& player : gameExt->playersList)
        player.SetCallbreak(this);
    startNewRound();
}

MatchTable& CallbreakGame::table()
{
    return *gameExt->callbreakController;
}

void CallbreakGame::startNewRound()
{
    currentRound = Round(gameExt->deckSeeds.next());
    dealCards();
    // Requested at the deal, so the advertisement has the whole round to load before the score
    // card closes.
    gameExt->ads->RequestInterstitial();
}

// Deals one card to each seat in turn, 13 passes over 4 seats making 52 cards. The spade check
// waits for the last pass, when hands are complete, and its result is only logged.
void CallbreakGame::dealCards()
{
    for (int pass = 1; pass <= cardsPerPlayer; ++pass) {
        for (Player& player : gameExt->playersList) {
            player.addCard(currentRound.deck.dealCard());
            if (pass == cardsPerPlayer && player.checkSpadeCards())
                base::Log::write("No Spade Cards ", player.name);
        }
    }
    isBid = true;
    gameExt->restartTimer();
}

// Settles at most one seat per call, in list order, so it has to be called again after each bid.
// While isBid is true a human seat is waited for; once the host clears it at the time limit, the
// slider's current value becomes the bid.
void CallbreakGame::CheckBets()
{
    auto& players = gameExt->playersList;
    auto next = std::find_if(players.begin(), players.end(), [](const Player& p) { return !p.placedBet; });
    if (next == players.end()) {
        isBid = false;
        // Stopped before firstTurn, which starts the clock for the opening move.
        gameExt->stopTimer();
        isHandOver = false;
        gameExt->firstTurn();
        openTrick();
        return;
    }
    if (next->isBot) {
        next->PlaceBet(botBid);
        return;
    }
    if (isBid)
        return; // the human's bid comes from the table
    next->PlaceBet(static_cast<int>(table().bidSliderValue()));
}

void CallbreakGame::openTrick()
{
    // Emptied in place rather than replaced: the lists keep their room.
    currentSubRound.cards.clear();
    currentSubRound.playerTurnSequence.clear();
    currentSubRound.winnerId = 0;
}

// Cards and player ids are appended together, so the same position in both lists is the same play.
// After the fourth card the turn isn't passed on: the host's whoseTurn stays set, which its pause
// after a trick relies on.
void CallbreakGame::subRound(int pid, const Card& c)
{
    currentSubRound.cards.push_back(c);
    currentSubRound.playerTurnSequence.push_back(pid);
    const auto played = currentSubRound.cards.size();
    base::Log::write("subround size", played);
    if (played == playersPerTrick) {
        checkSubRound();
        return;
    }
    if (played == 1)
        currentTrump = c.suit;
    gameExt->updateTurn();
}

void CallbreakGame::checkSubRound()
{
    std::vector<int> cards;
    for (const Card& card : currentSubRound.cards)
        cards.push_back(card.index);
    // trickWinner gives a position in playing order, not a player id. With the order 3, 4, 1, 2,
    // position 2 means player 1 won.
    lastWinnerID = currentSubRound.playerTurnSequence[trickWinner(cards)];
    updateHandWinnerData();
}

void CallbreakGame::updateHandWinnerData()
{
    currentSubRound.winnerId = lastWinnerID;
    Player& winner = gameExt->playersList[static_cast<std::size_t>(lastWinnerID - 1)];
    winner.handsMade.emplace_back(currentSubRound.cards);
    winner.currentHandsCount = winner.getCurrentHandsCount();
    currentRound.subRounds.push_back(currentSubRound);
    isHandOver = true;
    gameExt->restartTimer();
}

void CallbreakGame::checkNewSubround()
{
    isHandOver = false;
    sendWinnerHand(lastWinnerID);
    if (currentRound.subRounds.size() < cardsPerPlayer) {
        openTrick();
        currentTrump = -1;
        // The winner leads the next trick. This comes last because it starts the turn clock.
        gameExt->setTurn(gameExt->playersList[static_cast<std::size_t>(lastWinnerID - 1)]);
    } else {
        isRound = true;
        gameExt->restartTimer();
    }
}

void CallbreakGame::sendWinnerHand(int /*w*/)
{
    base::Log::write("send hands winner to controller");
    const Player& winner = gameExt->playersList[static_cast<std::size_t>(lastWinnerID - 1)];
    table().ResetSubRound(lastWinnerID, winner.currentHandsCount);
}

void CallbreakGame::endCurrentRound()
{
    // Scored before the round is stored, because the round number shown is rounds.size() + 1: the
    // first round finds none stored and shows 1.
    calculateRoundScore();
    isHandOver = false;
    isRound = false;
    isScoreCard = true;
    rounds.push_back(std::move(currentRound));
    // The lead moves one seat each round and wraps: 0, 1, 2, 3, then 0 again for the fifth.
    dealer = (dealer + 1) % playersPerTrick;
    gameExt->restartTimer();
}

void CallbreakGame::calculateRoundScore()
{
    std::vector<float> scores;
    std::vector<float> totals;
    for (Player& player : gameExt->playersList) {
        const float s = roundScore(player.totalHandsBid, player.getCurrentHandsCount());
        player.addScore(s);
        scores.push_back(s);
        totals.push_back(player.score);
    }
    table().UpdateScore(static_cast<int>(rounds.size()) + 1, scores, totals, true);
}

void CallbreakGame::checkGameEnd()
{
    if (!isScoreCard) {
        base::Log::write("score card already closed: the match goes on only once");
        return;
    }
    isHandOver = false;
    isRound = false;
    // Cleared before going on, so a second close of the same card is turned away above.
    isScoreCard = false;
    if (static_cast<int>(rounds.size()) >= maxRounds) {
        gameExt->endGame();
        return;
    }
    for (Player& player : gameExt->playersList)
        player.resetCards();
    startNewRound();
}

} // namespace Callbreak
