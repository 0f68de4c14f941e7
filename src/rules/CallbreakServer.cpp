/*
 * Hosts a match: fills the seats, owns the game and drives it with one clock. Update adds up frame
 * time and, depending on the game's flags and on whoseTurn, ends a pause, moves for a seat or
 * closes the bidding. The game answers by calling restartTimer or one of the turn methods, which
 * set the clock going again. Hence the clock is stopped before the game is called, never after, or
 * the new countdown would be lost.
 */
#include "rules/CallbreakServer.h"

#include "base/Log.h"
#include "base/Random.h"

namespace Callbreak {

namespace {
constexpr std::size_t seatCount = 4;
}

CallbreakServer::CallbreakServer(MatchTable& table, MatchAds& adverts, HostSettings hostSettings)
    : callbreakController(&table), ads(&adverts), settings(std::move(hostSettings))
{
    // Reads the member, as the parameter has already been moved from. Without a seed, deckSeeds
    // keeps its default state.
    if (settings.shuffleSeed)
        deckSeeds = DeckSeeds(*settings.shuffleSeed);
}

std::string CallbreakServer::botName(int id)
{
    if (settings.BotNames.empty()) {
        base::Log::write("no bot names configured; seat ", id, " gets a generated one");
        return "Bot " + std::to_string(id);
    }
    const int count = static_cast<int>(settings.BotNames.size());
    return settings.BotNames[static_cast<std::size_t>(base::Random::shared().Range(0, count))];
}

void CallbreakServer::startGame()
{
    // Bots take the seats left over, with ids following list order: one player already seated
    // gives bots 2, 3 and 4.
    while (playersList.size() < seatCount) {
        const int id = static_cast<int>(playersList.size()) + 1;
        Player& bot = playersList.emplace_back(id, botName(id), true);
        bot.avatarId = base::Random::shared().Range(0, settings.avatarCount);
    }

    net::ParamObject obj;
    for (std::size_t i = 0; i < playersList.size(); ++i)
        obj.PutParamObject("p" + std::to_string(i), playersList[i].toParamObject());
    obj.PutInt("turnId", 0);
    callbreakController->MatchReady(obj);

    whoseTurn = nullptr;
    // The constructor already deals and starts the clock, before `game` is assigned, so host
    // methods it calls must not read `game`.
    game = std::make_unique<CallbreakGame>(*this);
    restartTimer();
}

bool CallbreakServer::gamePaused() const
{
    return game->isHandOver || game->isRound || game->isScoreCard;
}

void CallbreakServer::Update(float deltaTime)
{
    if (!isTimer)
        return;
    runningCycles += deltaTime;
    const float t = runningCycles;
    const int w = static_cast<int>(t);

    // The clock is compared in whole seconds, so this holds for every frame of that second until
    // something stops or restarts it.
    if (w == pauseSeconds) {
        if (whoseTurn != nullptr) {
            if (game->isHandOver) {
                stopTimer();
                // Cleared before the call, because checkNewSubround sets the next leader. After
                // the thirteenth trick it sets none, and the empty turn sends the next pause to
                // the branch below.
                whoseTurn = nullptr;
                game->checkNewSubround();
            }
        } else {
            trace("2");
            // Checked before isRound, because endCurrentRound raises isScoreCard and restarts the
            // clock, which this would then stop at once. Only the clock ends here; the next round
            // waits for the score card to be closed.
            if (game->isScoreCard) {
                trace("after scorecard time finished start new round");
                stopTimer();
                trace("stop the task! for scorecard");
            }
            if (game->isRound) {
                stopTimer();
                game->endCurrentRound();
            }
        }
        return;
    }

    if (t >= botMoveAfter && t <= botWindowEnd && whoseTurn != nullptr) {
        // Returning here also keeps the forced move below from running inside the bot window.
        if (!whoseTurn->isBot || gamePaused())
            return;
        base::Log::write("force bot turn", whoseTurn->name);
        stopTimer();
        forceTurn();
        return;
    }
    if (w == forcedMoveSecond && whoseTurn != nullptr && !gamePaused()) {
        stopTimer();
        forceTurn();
        return;
    }
    if (t >= bidTimeLimit && game->isBid) {
        stopTimer();
        // Cleared first, so CheckBets takes the slider's bid instead of waiting for the player.
        game->isBid = false;
        game->CheckBets();
    }
}

void CallbreakServer::startTurnTime()
{
    restartTimer();
    base::Log::write("whose", whoseTurn->id);
    callbreakController->StartTimer(whoseTurn->id);
}

void CallbreakServer::firstTurn()
{
    whoseTurn = &playersList[static_cast<std::size_t>(game->dealer)];
    startTurnTime();
}

void CallbreakServer::updateTurn()
{
    if (whoseTurn == nullptr)
        whoseTurn = &playersList[0];
    // Ids run from 1 to 4, so after 4 the turn returns to the first seat.
    whoseTurn = whoseTurn->id >= static_cast<int>(seatCount) ? &playersList[0] : &seat(whoseTurn->id + 1);
    startTurnTime();
}

void CallbreakServer::setTurn(Player& player)
{
    whoseTurn = &player;
    startTurnTime();
}

// Unlike setTurn, this leaves the clock and the table's countdown alone.
void CallbreakServer::winnerTurn(int w)
{
    whoseTurn = &seat(w);
}

void CallbreakServer::restartTimer()
{
    isTimer = true;
    runningCycles = 0.0f;
}

void CallbreakServer::stopTimer()
{
    isTimer = false;
    runningCycles = 0.0f;
}

// Picks a card for whichever seat is due, bot or human. It needs whoseTurn to be set.
void CallbreakServer::forceTurn()
{
    seat(whoseTurn->id).FindBestCard();
}

void CallbreakServer::endGame()
{
    trace("end game");
}

void CallbreakServer::CloseScoreCard()
{
    if (!settings.isSinglePlayer) {
        callbreakController->hideScorePanel();
        return;
    }
    trace("close cards");
    if (!game || !game->isScoreCard) {
        trace("no score card is up");
        return;
    }
    if (!ads->IsInterstitialLoaded()) {
        game->checkGameEnd();
        return;
    }
    // The match goes on only from the callback, which captures this host, so the host must still
    // exist when the advertisement closes.
    ads->ShowInterstitial([this] { onAdClose(); });
}

void CallbreakServer::onAdClose()
{
    // The table's own closed-advertisement handler may have continued the
    // match already; the timer then belongs to the new round.
    if (!game->isScoreCard) {
        trace("advertisement closed after the match went on");
        return;
    }
    stopTimer();
    game->checkGameEnd();
}

void CallbreakServer::trace(std::string_view s)
{
    base::Log::write(s);
}

} // namespace Callbreak
