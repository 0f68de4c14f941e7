/*
 * Takes over the held connection in onCreate, registers the handlers there, and asks for a seat in
 * onStart: the first open room of the current table, or a new room when none qualifies. After that
 * the client's events drive it, handled inside ProcessEvents in onUpdate. Added and removed rooms
 * rebuild the rows, a joined game room leads to the table scene, and a lost connection leads to
 * the menu. The handlers capture this controller, so reset() must take them off the client before
 * the controller goes.
 */
#include "online/LobbyController.h"

#include "base/Log.h"
#include "engine/Engine.h"
#include "engine/WidgetSetters.h"
#include "online/ConnectionHolder.h"
#include "online/GameListItem.h"
#include "online/GameRooms.h"
#include "online/LoginController.h"
#include "online/Settings.h"

namespace Callbreak {

using net::EventKind;

void LobbyController::onCreate()
{
    engine().runInBackground = true;
    if (!ConnectionHolder::IsInitialized()) {
        // There is no sign-in scene of the lobby's own: the menu is where
        // every other way out leads too.
        engine().loadScene(LoginController::menuScene);
        // The client stays null on this path; onStart, onUpdate and reset() test for that and do
        // nothing.
        return;
    }
    client = ConnectionHolder::Connection(engine());
    engine::setText(loggedInText, "Logged in as " + (client->MySelf() ? client->MySelf()->name : std::string()));
    // Wraps a member function as a listener. The listener holds a bare this pointer, which is why
    // onDestroy calls reset().
    auto bind = [this](void (LobbyController::*handler)(const net::Event&)) {
        return [this, handler](const net::Event& event) { (this->*handler)(event); };
    };
    client->AddEventListener(EventKind::ConnectionLost, bind(&LobbyController::OnConnectionLost));
    client->AddEventListener(EventKind::RoomJoin, bind(&LobbyController::OnRoomJoin));
    client->AddEventListener(EventKind::RoomJoinError, bind(&LobbyController::OnRoomJoinError));
    client->AddEventListener(EventKind::UserEnterRoom, bind(&LobbyController::OnUserEnterRoom));
    client->AddEventListener(EventKind::UserExitRoom, bind(&LobbyController::OnUserExitRoom));
    client->AddEventListener(EventKind::RoomAdd, bind(&LobbyController::OnRoomAdded));
    client->AddEventListener(EventKind::RoomRemove, bind(&LobbyController::OnRoomRemoved));
}

void LobbyController::onStart()
{
    // The listeners were registered in onCreate, so the answer to this join request finds
    // OnRoomJoin or OnRoomJoinError in place.
    if (client)
        JoinRandomRoom();
}

void LobbyController::onUpdate()
{
    if (client)
        client->ProcessEvents();
}

void LobbyController::onDestroy()
{
    // The handlers go with the scene: the connection outlives it.
    reset();
}

void LobbyController::JoinRandomRoom()
{
    // The table comes from Settings::roomType, which the menu set before this scene. Only the
    // request is sent here; the scene changes later, in OnRoomJoin.
    if (auto room = firstOpenRoom(client->RoomList(), Settings::roomType, RoomSearch::lobby)) {
        client->JoinRoom(room->id);
        return;
    }
    OnStartNewGameButtonClick();
}

void LobbyController::OnStartNewGameButtonClick()
{
    const std::string loginName = client->MySelf() ? client->MySelf()->name : std::string();
    createGameRoom(*client, gameRoomName(roomNameNumber(), loginName, Settings::roomType));
}

void LobbyController::OnGameItemClick(std::int32_t roomId) { client->JoinRoom(roomId); }

void LobbyController::OnLogoutButtonClick() { client->Disconnect(); }

void LobbyController::reset()
{
    // Only the listeners go and the connection stays open, so the next scene can use it. A second
    // call, as from onDestroy after StartGame, finds the null test and an already emptied client.
    if (client)
        client->RemoveAllEventListeners();
}

void LobbyController::populateGamesList()
{
    if (!gameListContent || !gameListItem)
        return;
    for (const net::RoomInfo& room : client->RoomList()) {
        // A looser test than qualifiesForSeat: rooms of other tables and full rooms get a row too.
        if (!room.isGame || room.isHidden || room.isPasswordProtected)
            continue;
        GameListItem& row = gameListItem(*gameListContent.get());
        if (row.nameLabel && row.nameLabel->text)
            row.nameLabel->text->text = room.name;
        row.roomId = room.id;
        if (row.button && row.button->button) {
            // The id is copied because room refers to an entry of the client's list, while the
            // listener lives as long as the row.
            const std::int32_t id = room.id;
            row.button->button->onClick.addListener([this, id] { OnGameItemClick(id); });
        }
    }
}

void LobbyController::clearGamesList()
{
    // Runs from the last child to the first, so the indexes still to come stay valid even if a
    // destroyed child leaves the list at once.
    if (engine::Node* content = gameListContent.get())
        for (std::size_t i = content->childCount(); i-- > 0;)
            engine().destroy(content->child(i));
}

void LobbyController::OnRoomAdded(const net::Event& event)
{
    if (!event.room || !event.room->isGame)
        return;
    // populateGamesList only appends, so without clearing first each room already listed would get
    // a second row.
    clearGamesList();
    populateGamesList();
}

void LobbyController::OnRoomRemoved(const net::Event&)
{
    clearGamesList();
    populateGamesList();
}

void LobbyController::OnRoomJoin(const net::Event& event)
{
    // Joining some other kind of room keeps the player in the lobby with the handlers still on.
    if (!event.room || !event.room->isGame) {
        base::Log::write("lobby: joined a room that is not a game room: ", event.room ? event.room->name : std::string());
        return;
    }
    StartGame();
}

void LobbyController::StartGame()
{
    // The handlers come off before the scene change, so no later event reaches a controller that
    // is on its way out.
    reset();
    engine().loadScene(LoginController::tableScene);
}

void LobbyController::OnConnectionLost(const net::Event&)
{
    reset();
    // The reason is not read, so a manual disconnect, as from the logout button, counts like a
    // dropped line.
    if (!shuttingDown)
        engine().loadScene(LoginController::menuScene);
}

void LobbyController::OnRoomJoinError(const net::Event& event)
{
    // A refused join changes nothing else: the rows stay, and the player can tap another one.
    base::Log::write("Room join failed: ", event.params.GetUtfString("errorMessage").value_or(""));
}

void LobbyController::OnUserEnterRoom(const net::Event&) {}

void LobbyController::OnUserExitRoom(const net::Event& event)
{
    // Both users must be known before their ids are compared; the player's own exit is not logged.
    if (event.user && client->MySelf() && event.user->id != client->MySelf()->id)
        base::Log::write("lobby: ", event.user->name, " left the room");
}

} // namespace Callbreak
