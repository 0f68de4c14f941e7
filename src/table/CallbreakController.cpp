// The table's set-up, per-frame work, seating, message dispatch and the ways
// out of the table.
#include "table/CallbreakController.h"

#include "base/Log.h"
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "menu/AudioController.h"
#include "online/ConnectionHolder.h"
#include "online/Settings.h"
#include "rules/CallbreakServer.h"
#include "table/CircleFillHandler.h"
#include "table/LocalMatchHost.h"
#include "table/ScoreFormat.h"
#include "table/ScrollingTexture.h"
#include "table/TableAccount.h"

namespace Callbreak {

// Set in onStart and cleared in onDestroy, so it is null whenever no table is live; users must
// check it before each use.
CallbreakController* CallbreakController::instance = nullptr;

namespace {

constexpr const char* menuScene = "Login";

// The commands the table acts on only while connected.
constexpr std::array connectionBound{"setTurn", "mycards", "updateScore", "handWinner", "autoMove", "move", "bet"};

} // namespace

void CallbreakController::onDestroy()
{
    // Clears the registration only if it is this table's own, so a table going away cannot
    // unregister another one.
    if (instance == this)
        instance = nullptr;
    // The client is shared and can outlive the table, so no listener may stay behind that would
    // call into a destroyed object. This drops every listener on it, so the next user of the
    // connection has to subscribe again.
    if (connection)
        connection->RemoveAllEventListeners();
}

void CallbreakController::onStart()
{
    engine().runInBackground = true;
    waitingPanel->setActive(true);
    // A registration left by a table scene that is gone counts as none:
    // onDestroy clears it.
    if (instance == nullptr)
        instance = this;

    // Solo play takes the rules engine from the host on the same node and fixes the local id at 1.
    // The match itself waits for onLateStart, which needs gameExt to be set here.
    if (Settings::isSinglePlayer) {
        // The host sits on this very object.
        if (LocalMatchHost* local = node().getController<LocalMatchHost>())
            gameExt = local->host.get();
        pIndex = 1;
        isConnected = true;
    } else {
        connection = ConnectionHolder::Connection(engine());
        std::optional<net::RoomInfo> room = connection ? connection->LastJoinedRoom() : std::nullopt;
        if (!connection || !room) {
            // The menu loads the table only once it has joined the game
            // room; without one there is nothing to play, so the player is
            // offered the way out.
            base::Log::write("table: no game room to play in");
            connectionLostPanel->setActive(true);
            rejoinBtn->setActive(false);
            quitBtn->setActive(true);
        } else {
            // Subscribes before "ready" goes out, so the handlers are in place for whatever the
            // room sends back.
            subscribe(*connection, false);
            const User& profile = account->user();
            net::ParamObject ready;
            ready.PutUtfString("name", profile.name);
            ready.PutUtfString("url", profile.avatarUrl);
            ready.PutInt("avatarId", profile.avatarId);
            connection->SendExtensionRequest("ready", ready);
            // Remembered because GoHome needs the room id to leave the room.
            lastRoomId = room->id;
            isConnected = true;
            pIndex = connection->MyPlayerId(room->id);
        }
        matchMakingText->text->text = Settings::roomType >= Settings::privateRoomType ? "SETTING UP YOUR PRIVATE ROOM ........"
                                                                                        : "FINDING OPPONENTS....";
        // The banner of the table replaces the menu's: the ads subsystem's
        // placements do that when the table scene loads.
    }

    if (account != nullptr)
        account->CheckIntenet();
    if (AudioController::Instance != nullptr)
        AudioController::Instance->PlayMusic(AudioController::tableMusic);
    if (ads != nullptr)
        ads->RequestInterstitial();
}

// Solo only: enters the human and starts the match. MatchReady seats the solo list by index, so
// the human has to be its first entry to get seat 0, and id 1 has to equal the pIndex set in
// onStart.
void CallbreakController::onLateStart()
{
    if (!Settings::isSinglePlayer || gameExt == nullptr)
        return;
    const User& profile = account->user();
    Player& human = gameExt->playersList.emplace_back(1, profile.name, false);
    human.avatarId = profile.avatarId;
    betPanel->setActive(true);
    gameExt->startGame();
}

void CallbreakController::onUpdate()
{
    float dt = engine().time().deltaTime;
    if (connection) {
        // Network events are handled before the timers below, so a turn or bid that a message
        // starts or ends already counts in this frame.
        connection->ProcessEvents();
        // Counts down from keepAliveTime and sends once it has dropped below zero, so messages are
        // slightly more than six seconds apart. The countdown restarts even when keepAlive finds
        // no connection.
        if (idleTimer >= 0) {
            idleTimer -= dt;
        } else {
            idleTimer = keepAliveTime;
            keepAlive();
        }
    }

    if (isBid) {
        if (bidTimer > 0) {
            bidTimer -= dt;
            bidTimerSlider->slider->setValue(bidTimer);
        } else {
            // When time runs out, the bid goes out on the player's behalf. Nothing here clears
            // isBid, so SendBet has to end the bidding, or it would be called again on the next
            // frame.
            SendBet();
        }
    }

    if (timerStarted) {
        if (timer > 0) {
            timer -= dt;
            // The ring shows the share of the turn that is left: 3.25 of 6.5 seconds gives 0.5.
            if (timerHandler != nullptr)
                timerHandler->fillValue = timer / timeValue;
            // The isPlaying test keeps the warning from restarting on every frame; once it has
            // finished, it sounds again while the turn lasts.
            if (timer <= warningTime && isMyTurn && mainPlayerSource != nullptr && !mainPlayerSource->isPlaying() &&
                AudioController::Instance != nullptr)
                AudioController::Instance->Play(*mainPlayerSource, AudioController::timeWarningSound);
        } else {
            // Running out of time only stops the clock and locks the hand; no card is chosen here.
            timerStarted = false;
            DisableAllCards();
        }
    }
}

void CallbreakController::keepAlive()
{
    if (!connection || !connection->IsConnected())
        return;
    net::ParamObject alive;
    alive.PutInt("x", 0);
    connection->SendObjectMessage(alive);
}

// Drops the request silently when there is no live connection; the caller gets no sign of it and
// nothing is queued for later.
void CallbreakController::send(const std::string& command, const net::ParamObject& params)
{
    if (connection && connection->IsConnected())
        connection->SendExtensionRequest(command, params);
}

void CallbreakController::playSound(int effect)
{
    if (AudioController::Instance != nullptr)
        AudioController::Instance->PlaySfx(effect);
}

// --- Dispatch ---------------------------------------------------------------

void CallbreakController::OnExtensionResponse(const net::Event& event)
{
    // Messages without a command are ignored. Missing parameters become an empty object, so the
    // handlers fall back to their defaults instead of failing.
    std::optional<std::string> command = event.params.GetUtfString("cmd");
    if (!command)
        return;
    const net::ParamObject params = event.params.GetParamObject("params").value_or(net::ParamObject{});
    const std::string& cmd = *command;
    if (cmd == "matchready") {
        base::Log::write("Match Ready");
        MatchReady(params);
    } else if (cmd == "rejoin") {
        RejoinMatch(params);
    } else if (cmd == "start") {
        StartGame();
    } else if (cmd == "match") {
        base::Log::write("player found");
        Match(params);
        // The server counts players from 0 and pIndex from 1: playerIndex 2 makes pIndex 3. When
        // the field is missing, the fallback of pIndex - 1 cancels the + 1 and leaves the id
        // unchanged.
        if (params.GetUtfString("mainPlayerName") == account->user().name && Settings::isPrivateRoom)
            pIndex = params.GetInt("playerIndex").value_or(pIndex - 1) + 1;
    } else if (std::find(connectionBound.begin(), connectionBound.end(), cmd) != connectionBound.end()) {
        // These commands are dropped while isConnected is false, whereas the ones above always
        // pass. A new branch below also needs its name in connectionBound, or it is never reached.
        if (!isConnected)
            return;
        if (cmd == "setTurn")
            StartTimer(params.GetInt("turnId").value_or(0));
        else if (cmd == "mycards")
            CardsReceived(params);
        else if (cmd == "updateScore")
            UpdateScore(params.GetInt("roundId").value_or(0), params.GetFloatArray("scores").value_or(std::vector<float>{}),
                        params.GetFloatArray("tscores").value_or(std::vector<float>{}), true);
        else if (cmd == "handWinner")
            ResetSubRound(params.GetInt("id").value_or(0), params.GetInt("hand").value_or(0));
        else if (cmd == "autoMove")
            AutoMoveReceived(params.GetInt("card").value_or(0), params.GetInt("t").value_or(0));
        else if (cmd == "move")
            MoveReceived(params.GetInt("card").value_or(0), params.GetInt("t").value_or(0));
        else if (cmd == "bet")
            BetReceived(params.GetInt("bet").value_or(0), params.GetInt("t").value_or(0));
    }
}

// Settles the search slots from keys such as "p0name" and "p0id". The count comes from the
// message, so the loop is also bounded by the number of slots.
void CallbreakController::Match(const net::ParamObject& obj)
{
    int count = obj.GetInt("count").value_or(0);
    for (int i = 0; i < count && i < static_cast<int>(scrollingTextures.size()); ++i) {
        std::string key = "p" + std::to_string(i);
        if (ScrollingTexture* slot = scrollingTextures[static_cast<std::size_t>(i)])
            slot->StopScrolling(obj.GetUtfString(key + "name").value_or(""), obj.GetInt(key + "id").value_or(0));
    }
}

// --- Seating ----------------------------------------------------------------

void CallbreakController::MatchReady(const net::ParamObject& obj)
{
    DisableStatus();
    betPanel->setActive(false);
    // Online, p walks the server's zero-based seats starting at the local player and wraps after
    // 3, so the local player always lands in seat 0. With pIndex 3 the order is p2, p3, p0, p1.
    int p = pIndex - 1;
    currentRound = 1;
    showRound(1);
    homeBtn->setActive(false);
    // Index in players equals the seat number, and setBidLabel below relies on it, so the old list
    // goes first and each player is appended before their widgets are filled.
    players.clear();
    for (int k = 0; k < 4; ++k) {
        if (Settings::isSinglePlayer && gameExt != nullptr) {
            // Reads four entries unchecked, so the host must have filled its list before calling
            // this.
            players.push_back(gameExt->playersList[static_cast<std::size_t>(k)]);
        } else {
            players.push_back(Player::NewFromParamObject(obj.GetParamObject("p" + std::to_string(p)).value_or(net::ParamObject{})));
            if (ScrollingTexture* slot = scrollingTextures[static_cast<std::size_t>(k)])
                slot->StopScrolling(players.back().name, players.back().avatarId);
        }
        const Player& player = players.back();
        SeatWidgets& seat = playerTranforms[static_cast<std::size_t>(k)];
        seat.nameTxt->text->text = player.name;
        seat.bidBadge->image->color = negativeRed;
        setBidLabel(k);
        seat.scoreTxt->text->text = "Score : " + defaultNumberFormat(player.score);
        // An avatar id outside the sprite list leaves the picture already on the seat.
        if (player.avatarId >= 0 && player.avatarId < static_cast<int>(avatarSprites.size()))
            seat.avatar->image->sprite = avatarSprites[static_cast<std::size_t>(player.avatarId)];
        scorePlayerPanel[static_cast<std::size_t>(k)].nameTxt->text->text = player.name;
        p = p == 3 ? 0 : p + 1;
    }
    // Must be set before StartGame reads it. Online, that happens when the "start" message
    // arrives; solo play has no such message, so it starts at once.
    currentTurnPlayerId = obj.GetInt("turnId").value_or(0);
    if (Settings::isSinglePlayer)
        StartGame();
}

void CallbreakController::StartGame()
{
    waitingPanel->setActive(false);
    // turnId counts from 0 and player ids from 1, hence the + 1: turnId 2 looks up the seat of
    // player 3.
    SetCurrentTurn(GetPlayerInUI(currentTurnPlayerId + 1));
}

int CallbreakController::GetPlayerInUI(int id) const
{
    // The seat has to be searched for, since it depends on who sits here: with pIndex 3, player 3
    // is in seat 0 and player 1 in seat 2.
    for (std::size_t k = 0; k < players.size(); ++k)
        if (players[k].id == id)
            return static_cast<int>(k);
    return -1;
}

// Tricks won over tricks bid, such as "2/4". The seat must be a valid index into players.
void CallbreakController::setBidLabel(int seat)
{
    const Player& player = players[static_cast<std::size_t>(seat)];
    playerTranforms[static_cast<std::size_t>(seat)].bidTxt->text->text =
        std::to_string(player.currentHandsCount) + "/" + std::to_string(player.totalHandsBid);
}

void CallbreakController::showTricksAgainstBid(int seat)
{
    setBidLabel(seat);
    const Player& player = players[static_cast<std::size_t>(seat)];
    // Extra tricks keep the badge green: on a bid of 3, two tricks show red, three or more green.
    playerTranforms[static_cast<std::size_t>(seat)].bidBadge->image->color =
        player.currentHandsCount >= player.totalHandsBid ? positiveGreen : negativeRed;
}

void CallbreakController::showRound(int round) { roundTxt->text->text = std::to_string(round) + "/" + std::to_string(maxRounds); }

void CallbreakController::EnableStatusPanel(const std::string& text)
{
    statusPanel->setActive(true);
    msgTxt->text->text = text;
}

void CallbreakController::DisableStatus()
{
    statusPanel->setActive(false);
    msgTxt->text->text.clear();
}

// --- Leaving ----------------------------------------------------------------

void CallbreakController::GoHome()
{
    if (ads != nullptr && ads->IsInterstitialLoaded()) {
        // The menu loads under the advertisement; the room is kept.
        ads->ShowInterstitial([] {});
    } else if (!Settings::isSinglePlayer && connection && connection->IsConnected()) {
        // Leaving has to come before disconnecting, because the request needs the connection still
        // open.
        connection->LeaveRoom(lastRoomId);
        connection->Disconnect();
    }
    engine().loadScene(menuScene);
}

// Unlike GoHome, this neither shows an advertisement nor leaves the room or disconnects; it logs
// the exit and loads the menu.
void CallbreakController::ForceGoHome()
{
    if (account != nullptr)
        account->LogEvent("Game_Left");
    engine().loadScene(menuScene);
}

void CallbreakController::KillConnection()
{
    if (connection)
        connection->KillConnection();
}

// Reads the widget directly, so the slider must have been wired by the scene set-up before the
// host asks.
float CallbreakController::bidSliderValue() const { return slider->slider->value(); }

void CallbreakController::hideScorePanel() { scorePanel->setActive(false); }

} // namespace Callbreak
