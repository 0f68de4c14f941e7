// The private rooms of the menu's online controller: creating one, joining
// one by its code, the waiting room's messages, ready and start, leaving.
#include "online/LoginController.h"

#include "base/Log.h"
#include "engine/Engine.h"
#include "online/FriendsRoomView.h"
#include "online/GameRooms.h"
#include "online/OnlineAccount.h"
#include "online/OnlineMenu.h"
#include "online/Settings.h"

#include <algorithm>

namespace Callbreak {

namespace {
// Shared by the local refusal in OnRoomJoinClick and the server's refusal in OnRoomJoinError, so
// both read the same to the player.
constexpr const char* joinErrorTitle = "Room Join Error";
constexpr const char* joinErrorMessage = "Failed to join the room, please check the room code and try again";

// The player's name, picture address and avatar number under the keys a
// room message names them by; empty without an account.
net::ParamObject profileParams(OnlineAccount* account, const char* nameKey, const char* urlKey, const char* avatarKey)
{
    net::ParamObject params;
    if (account != nullptr) {
        const User& user = account->user();
        params.PutUtfString(nameKey, user.name);
        params.PutUtfString(urlKey, user.avatarUrl);
        params.PutInt(avatarKey, user.avatarId);
    }
    return params;
}
} // namespace

// Creating and joining log in under the same room type, 100, so creatingRoom is what records which
// of the two was asked for. While loginEnabled is false the click does nothing.
void LoginController::OnRoomCreateClick()
{
    if (!loginEnabled)
        return;
    creatingRoom = true;
    alert("Get ready to invite friends", "Hold on tight while you room is getting cooked...", false);
    // Started before the login, so the wait covers connecting and logging in as well as the room
    // itself; privatePlayerJoin ends it.
    waitForRoom();
    OnLoginButtonClick(Settings::privateRoomType);
}

void LoginController::OnRoomJoinClick()
{
    if (!loginEnabled)
        return;
    creatingRoom = false;
    // A code that names no room id is refused here rather than after a
    // connection and a login.
    if (!parseRoomCode(friendsRoom != nullptr ? friendsRoom->joinCode() : "")) {
        alert(joinErrorTitle, joinErrorMessage, true);
        logEvent("Private_Room_Join_Error");
        if (friendsRoom != nullptr)
            friendsRoom->clearJoinCode();
        return;
    }
    alert("Joining the room!!", "Hold on tight as we take you to your requested room.....", false);
    waitForRoom();
    OnLoginButtonClick(Settings::privateRoomType);
}

// Sets the full wait again on each call, so a new attempt doesn't inherit what was left of an
// earlier one.
void LoginController::waitForRoom() { roomWait = roomWaitSeconds; }

// Ends a failed attempt. The connection is checked first, so this also works when the attempt
// never got as far as connecting.
void LoginController::roomNotOpened()
{
    alert("ALERT!!", "Could not open the room. Try again.", true);
    if (client && client->IsConnected())
        client->Disconnect();
}

// Needs a live client, as does FriendsRoomJoin. The room name is built from a number and the
// player's own login name.
void LoginController::FriendsRoomCreate()
{
    Settings::roomType = Settings::privateRoomType;
    logEvent("Created_Private_Room");
    createGameRoom(*client, privateRoomName(roomNameNumber(), ownLoginNameFromProfile()));
}

void LoginController::FriendsRoomJoin(std::int32_t FriendsRoomName) { client->JoinRoom(FriendsRoomName); }

void LoginController::FriendsRoomCreateError(const net::Event& event)
{
    base::Log::write("Room creation failed: ", event.params.GetUtfString("errorMessage").value_or(""));
    // Left connected, the player could press nothing until the server
    // removed them as idle: the attempt ends and says so.
    roomNotOpened();
}

// Drops the connection as well as reporting the error, so another try starts again from the login,
// with the code field empty.
void LoginController::OnRoomJoinError(const net::Event&)
{
    alert(joinErrorTitle, joinErrorMessage, true);
    logEvent("Private_Room_Join_Error");
    if (client)
        client->Disconnect();
    if (friendsRoom != nullptr)
        friendsRoom->clearJoinCode();
}

// Runs once the client is in the room. The flag has to be set here, because LeavePrivateRoom does
// nothing without it.
void LoginController::privateRoomEntered()
{
    Settings::isPrivateRoom = true;
    sendToRoom("privateRoomJoinHandler",
               profileParams(account, "enteredPlayerUserName", "enteredPlayerAvatarUrl", "enteredPlayerAvatarId"));
    // The panel opens under the id of the room just joined; without such a room it stays as it
    // was.
    const auto room = client->LastJoinedRoom();
    if (friendsRoom != nullptr && room)
        friendsRoom->OpenFriendsRoomPanel(room->id);
}

// Sorts room messages by their "cmd" text; a message without one, or with an unknown one, is
// ignored. Missing "params" become an empty object, so the handlers fall back to their defaults: a
// bare "privateRoomReady" counts as not all ready and shows the alert.
void LoginController::OnExtensionResponse(const net::Event& event)
{
    const auto command = event.params.GetUtfString("cmd");
    if (!command)
        return;
    const net::ParamObject params = event.params.GetParamObject("params").value_or(net::ParamObject{});
    if (*command == "privateRoomJoined") {
        logEvent("Joined_Private_Room");
        privatePlayerJoin(params);
    } else if (*command == "privatePlayerReady") {
        logEvent("Private_Player_Ready");
        // The message may concern another player in the room. Only the player's own readiness
        // stops the pulse and disables the button, while the ready mark below is shown for whoever
        // it names.
        if (params.GetUtfString("readyUserName").value_or("") == ownDisplayName()) {
            engine().tweens().kill(FriendsRoomView::readyPulseId);
            if (friendsRoom != nullptr && friendsRoom->privateGameReadyButton &&
                friendsRoom->privateGameReadyButton->button)
                friendsRoom->privateGameReadyButton->button->interactable = false;
        }
        if (friendsRoom != nullptr)
            friendsRoom->showPlayerReady(params.GetInt("readyPlayerId").value_or(-1));
    } else if (*command == "privateRoomReady") {
        if (params.GetBool("allPlayersAreReady").value_or(false))
            StartGame();
        else
            alert("ALERT!!!!", "Can't start the game, some players in the room are not ready.", true);
    } else if (*command == "privatePlayerLeft") {
        logEvent("Left_Private_Room");
        privatePlayerLeft(params);
    }
}

// Handles the player's own arrival and that of others alike. The name list is updated before the
// view is touched, so it stays right without a view.
void LoginController::privatePlayerJoin(const net::ParamObject& dataObject)
{
    roomWait.reset();
    // Closes the waiting message first; done later, it would close the "Cannot Join Room!!" alert
    // raised below.
    if (menuController != nullptr)
        menuController->CloseAlert();
    if (dataObject.GetBool("gameAlreadyStarted").value_or(false)) {
        LeavePrivateRoom();
        alert("Cannot Join Room!!", "The room you requested to join is already in a game.", true);
        return;
    }
    const std::string name = dataObject.GetUtfString("enteredPlayerUsername").value_or("");
    // Ownership is compared by login name, not display name, and only the owner is offered the
    // start.
    if (friendsRoom != nullptr)
        friendsRoom->showGameStart(dataObject.GetUtfString("roomOwner").value_or("") == ownLoginName());
    // A repeated message for the same name adds no second entry, though the view is still
    // refreshed below.
    if (std::find(EnteredPlayerList.begin(), EnteredPlayerList.end(), name) == EnteredPlayerList.end())
        EnteredPlayerList.push_back(name);
    if (friendsRoom == nullptr)
        return;
    if (dataObject.GetBool("alreadyReadyPlayerExists").value_or(false))
        friendsRoom->showPlayerReady(dataObject.GetInt("alreadyReadyPlayerId").value_or(-1));
    friendsRoom->showPlayerJoin(name, dataObject.GetInt("enterPlayerAvatarId").value_or(0),
                                dataObject.GetInt("playerId").value_or(-1), true);
}

// Covers an owner leaving, another player leaving and the player's own exit. If owner A leaves and
// B is named in changedOwner, B sees the alert and gets the start control, while A gets no owner
// alert.
void LoginController::privatePlayerLeft(const net::ParamObject& dataObject)
{
    const std::string leftName = dataObject.GetUtfString("leftPlayerName").value_or("");
    const std::string changedOwner = dataObject.GetUtfString("changedOwner").value_or("");
    if (dataObject.GetBool("roomOwnerLeft").value_or(false)) {
        if (dataObject.GetUtfString("leftPlayerLoginName").value_or("") != ownLoginName())
            alert("ROOM OWNER EXITED", "The owner of the room has left, changing the room owner.", true);
        if (changedOwner == ownLoginName() && friendsRoom != nullptr)
            friendsRoom->showGameStart(true);
    }
    // The view entry is cleared only if the name was still listed, so a repeated message doesn't
    // clear it twice.
    if (auto found = std::find(EnteredPlayerList.begin(), EnteredPlayerList.end(), leftName);
        found != EnteredPlayerList.end()) {
        EnteredPlayerList.erase(found);
        if (friendsRoom != nullptr)
            friendsRoom->showPlayerJoin(leftName, 0, 0, false);
    }
    if (leftName == ownDisplayName()) {
        // No exit alert once the game has started.
        if (!dataObject.GetBool("gameStarted").value_or(false))
            alert("ALERT!!!!", "You exited the room.", true);
        if (friendsRoom != nullptr) {
            friendsRoom->CloseFriendsRoomPanel();
            friendsRoom->resetPrivateRoomUI();
        }
        if (client) {
            // Leaving comes before disconnecting, since the leave request needs the connection.
            client->LeaveRoom();
            client->Disconnect();
        }
        return;
    }
    if (friendsRoom != nullptr)
        friendsRoom->removePlayer(dataObject.GetInt("leftPlayerIndex").value_or(-1));
}

// Reacts only to the player's own exit, matched by user id; the departure of others is handled by
// privatePlayerLeft.
void LoginController::OnUserExitRoom(const net::Event& event)
{
    if (!event.user || !client || !client->MySelf() || event.user->id != client->MySelf()->id)
        return;
    if (friendsRoom != nullptr) {
        friendsRoom->CloseFriendsRoomPanel();
        friendsRoom->resetPrivateRoomUI();
    }
    client->Disconnect();
    alert("Alert!!!!!", "Disconnected from the room.....", true);
}

// Only sends the request. The ready button is disabled when the room's answer reaches
// OnExtensionResponse.
void LoginController::privatePlayerReady()
{
    sendToRoom("privatePlayerReady", profileParams(account, "name", "url", "avatarId"));
}

// Asks the room to start; StartGame runs only if the answer says all players are ready. The event
// therefore counts refused starts too.
void LoginController::startPrivateGame()
{
    logEvent("Started_Private_Game");
    sendToRoom("privateRoomReady", net::ParamObject{});
}

void LoginController::LeavePrivateRoom()
{
    if (!Settings::isPrivateRoom)
        return;
    // Cleared before leaving, so a second call returns at once. The connection itself stays open.
    Settings::isPrivateRoom = false;
    if (client)
        client->LeaveRoom();
}

// Without a client the message is dropped silently.
void LoginController::sendToRoom(const std::string& command, const net::ParamObject& params)
{
    if (client)
        client->SendExtensionRequest(command, params);
}

} // namespace Callbreak
