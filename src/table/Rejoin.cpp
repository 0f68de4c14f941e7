// An online match that survives a dropped connection: the table notices the
// loss, offers to rejoin or quit, opens a new connection with the settings
// the menu used, logs in again, joins its game room by id, asks for the
// match state with "rejoin" and rebuilds itself from the answer.
#include "table/CallbreakController.h"

#include "base/Log.h"
#include "engine/Engine.h"
#include "online/ConnectionHolder.h"
#include "online/Settings.h"
#include "table/CardObject.h"
#include "table/TableAccount.h"

#include <algorithm>

namespace Callbreak {

// Registers the table's handlers on a client. The two above the check serve any match connection;
// those below drive the steps of a rejoin, from connecting to joining the room, and are added only
// for a client made by ServerConnect.
void CallbreakController::subscribe(net::Client& client, bool rejoining)
{
    using net::EventKind;
    client.AddEventListener(EventKind::ExtensionResponse, [this](const net::Event& e) { OnExtensionResponse(e); });
    client.AddEventListener(EventKind::ConnectionLost, [this](const net::Event& e) { OnConnectionLost(e); });
    if (!rejoining)
        return;
    client.AddEventListener(EventKind::Connection, [this](const net::Event& e) { OnConnection(e); });
    client.AddEventListener(EventKind::ConnectionRetry, [this](const net::Event& e) { OnConnectionRetry(e); });
    client.AddEventListener(EventKind::ConnectionResume, [this](const net::Event& e) { OnConnectionResume(e); });
    client.AddEventListener(EventKind::Login, [this](const net::Event& e) { OnLogin(e); });
    client.AddEventListener(EventKind::LoginError, [this](const net::Event& e) { OnLoginError(e); });
    client.AddEventListener(EventKind::RoomJoin, [this](const net::Event& e) { OnRoomJoin(e); });
    client.AddEventListener(EventKind::RoomJoinError, [this](const net::Event& e) { OnRoomJoinError(e); });
}

void CallbreakController::OnConnectionLost(const net::Event& event)
{
    // DropCard checks this flag, so no card can be played while the connection is down.
    isConnected = false;
    DisableStatus();
    // Events still arriving from the dead client no longer reach the table, which could otherwise
    // mix them with those of its replacement.
    if (connection)
        connection->RemoveAllEventListeners();
    std::string reason = event.params.GetUtfString("reason").value_or("");
    base::Log::write("Connection was lost; reason is: ", reason);
    connectionLostPanel->setActive(true);
    rejoinBtn->setActive(true);
    quitBtn->setActive(true);
    // A kicked player is sent to the login scene instead of being left with the rejoin offer.
    if (reason == "kick")
        engine().loadScene("Login");
}

// Starts a rejoin attempt. The buttons are hidden while it runs, and OnConnection shows them again
// if it fails, so the player can retry.
void CallbreakController::ServerConnect()
{
    rejoinBtn->setActive(false);
    quitBtn->setActive(false);
    base::Log::write("port ", Settings::port);
    connection = std::make_shared<net::Client>();
    // Subscribed before Connect, so that the result of the connection attempt finds its handler.
    subscribe(*connection, true);
    connection->Connect(Settings::connectionConfig());
}

void CallbreakController::OnConnection(const net::Event& event)
{
    // An event without a "success" value counts as a failure.
    if (!event.params.GetBool("success").value_or(false)) {
        base::Log::write("Connection failed !");
        connectionLostPanel->setActive(true);
        rejoinBtn->setActive(true);
        quitBtn->setActive(true);
        return;
    }
    const net::ClientConfig& config = connection->Config();
    base::Log::write("connected to ", config.host, ":", config.port, config.useTunnelFallback ? " (tunnel fallback on)" : "");
    ConnectionHolder::SetConnection(engine(), connection);
    // Next step of the chain: a successful login leads to OnLogin, which joins the room.
    connection->Login(account->user().userId, account->sessionToken());
    connectionLostPanel->setActive(false);
}

void CallbreakController::OnConnectionRetry(const net::Event&) { EnableStatusPanel("Reconnecting"); }

void CallbreakController::OnConnectionResume(const net::Event&) { DisableStatus(); }

void CallbreakController::OnLogin(const net::Event&)
{
    base::Log::write("Join last room");
    // Returns to the match by the remembered room id; OnRoomJoin then asks for its state.
    connection->JoinRoom(lastRoomId);
}

void CallbreakController::OnLoginError(const net::Event& event)
{
    connection->Disconnect();
    base::Log::write("Login failed: ", event.params.GetUtfString("errorMessage").value_or(""));
}

void CallbreakController::OnRoomJoin(const net::Event&)
{
    // The id names the seat owner whose state is wanted. The answer is applied by RejoinMatch.
    net::ParamObject message;
    message.PutInt("id", pIndex);
    connection->SendExtensionRequest("rejoin", message);
    EnableStatusPanel("Match rejoined");
}

void CallbreakController::OnRoomJoinError(const net::Event& event)
{
    base::Log::write("Room join failed: ", event.params.GetUtfString("errorMessage").value_or(""));
    engine().loadScene("Login");
}

void CallbreakController::RejoinMatch(const net::ParamObject& obj)
{
    // Set here and not in OnConnection, so cards remain locked until the match state has arrived.
    isConnected = true;
    // Values absent from the answer keep what the table already knows, here the round and below
    // the turn.
    const int round = obj.GetInt("round").value_or(currentRound);
    // Remembered so that the comparisons below tell whether the match moved on to another round
    // during the absence.
    const int before = currentRound;
    showRound(round);
    currentCards.clear();
    currentTurnPlayerId = obj.GetInt("turn").value_or(currentTurnPlayerId);
    for (int id = 1; id <= 4; ++id) {
        int seat = GetPlayerInUI(id);
        if (seat < 0)
            continue;
        Player& player = players[static_cast<std::size_t>(seat)];
        // Player ids run from 1 but the keys from 0: id 3 reads "pc2" for hands won and "pt2" for
        // the bid.
        std::string digit = std::to_string(id - 1);
        player.currentHandsCount = obj.GetInt("pc" + digit).value_or(0);
        player.totalHandsBid = obj.GetInt("pt" + digit).value_or(0);
        showTricksAgainstBid(seat);
    }
    // A changed round means its predecessor was scored in the meantime. Coming back from round 2
    // into round 3 fills in the scores of round 2.
    if (before != round)
        UpdateScore(round - 1, obj.GetFloatArray("scores").value_or(std::vector<float>{}),
                    obj.GetFloatArray("tscores").value_or(std::vector<float>{}), round == maxRounds);
    CardsUpdate(before == round, obj.GetIntArray("cards").value_or(std::vector<int>{}),
                obj.GetIntArray("cardsRecieved").value_or(std::vector<int>{}));
    currentRound = round;
    DisableStatus();
}

// Brings the hand in line with the server: list holds the cards still in hand, initList those
// dealt this round. In the same round the widgets keep their cards and only played ones are
// hidden; in another round they are first filled again from initList.
void CallbreakController::CardsUpdate(bool isSameRound, const std::vector<int>& list, const std::vector<int>& initList)
{
    scorePanel->setActive(false);
    currentCardsCount = static_cast<int>(list.size());
    for (int seat = 1; seat < 4; ++seat) {
        auto& backs = playerTranforms[static_cast<std::size_t>(seat)].cardBacks;
        // Backs are shown from the front of the row, the end from which hideOneCardBack takes the
        // next one to hide.
        for (std::size_t j = 0; j < backs.size(); ++j)
            backs[j]->setActive(static_cast<int>(j) < currentCardsCount);
    }
    // Gives each widget an entry, so the indexing below holds even when the stored hand was
    // shorter.
    currentPlayerCards.resize(handWidgets.size(), Card(0));
    for (int j = 0; j < static_cast<int>(handWidgets.size()); ++j) {
        engine::Node& widget = handWidget(j);
        if (!isSameRound && j < static_cast<int>(initList.size())) {
            Card card(initList[static_cast<std::size_t>(j)]);
            currentPlayerCards[static_cast<std::size_t>(j)] = card;
            cardOf(j).card = card;
            widget.image->sprite = cardsSprite[static_cast<std::size_t>(card.index)];
            widget.setActive(true);
        }
        int held = currentPlayerCards[static_cast<std::size_t>(j)].index;
        // Of 13 dealt cards with 9 still in list, the 4 widgets whose cards are absent get hidden.
        if (std::find(list.begin(), list.end(), held) == list.end())
            widget.setActive(false);
    }
    // A new deal needs sorting; in the same round the order from the earlier deal still stands.
    if (!isSameRound)
        orderHand();
    // Uses currentCardsCount as set at the top, so the fan fits the cards that remain.
    RadialUpdate();
}

} // namespace Callbreak
