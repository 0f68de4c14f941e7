// The end of tricks, rounds and the match on the table: a won trick sweeps
// to its winner, a scored round fills the scorecard, the fifth names the
// winner (and online credits the local profile), the winner panel shows the
// standing.
#include "table/CallbreakController.h"

#include "engine/Engine.h"
#include "menu/AudioController.h"
#include "online/Settings.h"
#include "rules/CallbreakServer.h"
#include "table/ScoreFormat.h"
#include "table/TableAccount.h"

#include <algorithm>
#include <array>

namespace Callbreak {

namespace {

// Where a won trick sweeps to, by the winner's seat: the top seat's sits
// below its avatar, which clears the table banner.
constexpr std::array<engine::Vec2, 4> sweepTargets{{{0, -400}, {700, 0}, {0, 287}, {-700, 0}}};

// The chips a won online match pays, by `roomType`. The 1000-chip table
// (2) pays 1000 like the others: paying nothing there would make its fee a
// certain loss while every win still counts 1000 chips earned.
// Kinds 0-3 are the quick-match tables, 4 the one after the last fee; any
// other kind (a private room) pays nothing.
constexpr std::array<int, 5> rewardByRoomType{1000, 1000, 1000, 1000, 1000};

} // namespace

void CallbreakController::ResetSubRound(int winnerID, int hands)
{
    currentCards.clear();
    currentTrump = -1;
    DefaultPlayerAvatar();
    int seat = GetPlayerInUI(winnerID);
    engine::Vec2 target = seat >= 0 && seat < 4 ? sweepTargets[static_cast<std::size_t>(seat)] : engine::Vec2{0, 0};
    if (seat == 0)
        playSound(AudioController::trickWonSound);
    auto& tweens = engine().tweens();
    for (engine::Node* card : tableCards) {
        tweens.kill(*card);
        tweens.sequence()
            .append(tweens.moveLocal(*card, {target.x, target.y, 0}, animTime))
            .appendInterval(delayTime)
            .appendCallback([card] { card->setActive(false); });
    }
    if (seat < 0)
        return;
    Player& winner = players[static_cast<std::size_t>(seat)];
    winner.currentHandsCount = hands;
    showTricksAgainstBid(seat);
}

void CallbreakController::showScoreCell(engine::Node* cell, float value)
{
    cell->text->text = formatScore(value);
    cell->text->color = value > 0 ? positive : negative;
}

void CallbreakController::UpdateScore(int rid, const std::vector<float>& scoresF, const std::vector<float>& tscoresF, bool canShow)
{
    homeBtn->setActive(false);
    closeBtn->setActive(true);
    scorePanel->setActive(canShow);
    playSound(AudioController::scorecardSound);
    DisableAllCards();

    currentRound = rid;
    if (rid < maxRounds)
        showRound(rid + 1);
    auto entry = [](const std::vector<float>& values, int id) {
        std::size_t i = static_cast<std::size_t>(id - 1);
        return i < values.size() ? values[i] : 0.0f;
    };
    for (std::size_t k = 0; k < players.size() && k < 4; ++k) {
        Player& player = players[k];
        player.score = entry(tscoresF, player.id);
        scorePlayerPanel[k].nameTxt->text->text = player.name;
        playerTranforms[k].scoreTxt->text->text = "Score : " + defaultNumberFormat(player.score);
        if (rid >= 1 && rid <= maxRounds)
            showScoreCell(scoreRows[static_cast<std::size_t>(rid - 1)][k], entry(scoresF, player.id));
        showScoreCell(totalRow[k], player.score);
    }
    for (engine::Node* widget : handWidgets)
        widget->setActive(false);

    if (rid != maxRounds)
        return;
    // The highest total wins; among equal totals the lowest seat.
    std::size_t best = 0;
    for (std::size_t k = 1; k < players.size(); ++k)
        if (players[k].score > players[best].score)
            best = k;
    for (std::size_t k = 0; k < scorePlayerPanel.size(); ++k)
        scorePlayerPanel[k].winnerMark->setActive(k == best);
    homeBtn->setActive(true);
    closeBtn->setActive(false);
    if (!Settings::isSinglePlayer)
        DecalreWinner(players[best].id);
    SortPlayerByScore();
}

void CallbreakController::ShowScorecard()
{
    playSound(AudioController::clickSound);
    scorePanel->setActive(true);
}

void CallbreakController::CloseScorecard()
{
    playSound(AudioController::clickSound);
    if (Settings::isSinglePlayer) {
        if (ads != nullptr && ads->IsInterstitialLoaded()) {
            scorePanel->setActive(false);
            showInterstitial();
        }
        CallbreakGame* game = gameExt != nullptr ? gameExt->GetGame() : nullptr;
        if (game != nullptr && game->isScoreCard) {
            game->checkGameEnd();
            return;
        }
    }
    scorePanel->setActive(false);
}

void CallbreakController::showInterstitial()
{
    // The advertisement may close after the table scene has gone.
    engine::NodeRef self(node());
    ads->ShowInterstitial([self, this] {
        if (self)
            onAdClose();
    });
}

void CallbreakController::onAdClose()
{
    CallbreakGame* game = Settings::isSinglePlayer && gameExt != nullptr ? gameExt->GetGame() : nullptr;
    if (game != nullptr && game->isScoreCard)
        game->checkGameEnd();
    else
        scorePanel->setActive(false);
    // Each request makes a new advertisement; its close comes back here
    // through the next showInterstitial.
    if (ads != nullptr)
        ads->RequestInterstitial();
}

void CallbreakController::DecalreWinner(int winId)
{
    if (account == nullptr || players.empty())
        return;
    User& profile = account->user();
    const Player& local = players[0];
    profile.xp += static_cast<int>(local.score);
    profile.gamesPlayed += 1;
    profile.CheckLevel();
    account->LogEvent("Game_Complete");
    if (winId != local.id)
        return;
    account->LogEvent("Player_Wins");
    GiveReward();
    profile.chipsEarned += 1000;
    profile.totalWins += 1;
    account->SaveData();
}

void CallbreakController::GiveReward()
{
    User& profile = account->user();
    profile.xp += static_cast<int>(players[0].score);
    profile.chips += GetRewardChipByRoomID();
}

int CallbreakController::GetRewardChipByRoomID() const
{
    int type = Settings::roomType;
    return type >= 0 && type < static_cast<int>(rewardByRoomType.size()) ? rewardByRoomType[static_cast<std::size_t>(type)] : 0;
}

void CallbreakController::ShowWinnerPanel() { winnerPanel->setActive(true); }

void CallbreakController::SortPlayerByScore()
{
    std::stable_sort(players.begin(), players.end(), [](const Player& a, const Player& b) { return a.score < b.score; });
}

} // namespace Callbreak
