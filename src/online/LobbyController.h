// The lobby scene "Lobby": on a connection the menu already logged in (held
// in ConnectionHolder) it seats the player at once in an open game room of
// the current table or creates one, lists the open game rooms as rows to
// tap, keeps the list current as rooms come and go, and moves to the table
// scene as soon as the player is in a game room. No entry fee is taken
// here. Without a held connection it sends the player back to the menu.
#pragma once

#include "engine/Controller.h"
#include "engine/NodeRef.h"
#include "net/Client.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace Callbreak {

class GameListItem;

class LobbyController : public engine::Controller {
public:
    // --- Scene data ---------------------------------------------------------
    engine::NodeRef loggedInText;
    engine::NodeRef gameListContent;
    // Makes one row from the scene's template under the given parent.
    std::function<GameListItem&(engine::Node& parent)> gameListItem;

    // --- State --------------------------------------------------------------
    std::shared_ptr<net::Client> client;
    // The application is quitting: a lost connection changes no scene.
    bool shuttingDown = false;

    void JoinRandomRoom();
    void OnStartNewGameButtonClick();
    void OnGameItemClick(std::int32_t roomId);
    void OnLogoutButtonClick();
    void reset();
    void populateGamesList();
    void clearGamesList();

    // --- Handlers, registered in this order ----------------------------------
    void OnConnectionLost(const net::Event& event);
    void OnRoomJoin(const net::Event& event);
    void OnRoomJoinError(const net::Event& event);
    void OnUserEnterRoom(const net::Event& event);
    void OnUserExitRoom(const net::Event& event);
    void OnRoomAdded(const net::Event& event);
    void OnRoomRemoved(const net::Event& event);

    void StartGame();

    void onCreate() override;
    void onStart() override;
    void onUpdate() override;
    void onQuit() override { shuttingDown = true; }
    void onDestroy() override;
};

} // namespace Callbreak
