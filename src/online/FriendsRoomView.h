// The private room's waiting room in the menu scene: the panel with the
// room code, the seat row (one seat per server seat index), the joined log,
// and the ready and start buttons. The online controller fills it from the
// room's messages; its close button leaves the room.
#pragma once

#include "engine/Controller.h"
#include "engine/NodeRef.h"
#include "engine/Sprite.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Callbreak {

class OnlineAccount;
class OnlineMenu;

class FriendsRoomView : public engine::Controller {
public:
    static constexpr const char* readyPulseId = "Ready";

    // --- Scene data --------------------------------------------------------
    engine::NodeRef FriendsRoomPanel;
    // Its children are the seats: second child the avatar picture, third
    // child's first child the name text, fourth child the ready mark.
    engine::NodeRef playWithFriendsAvatars;
    engine::NodeRef playerJoindText;
    engine::NodeRef roomCodeShareText;
    // The join-code input field of the friends panel's join tab.
    engine::NodeRef joinRoomCodeText;
    engine::NodeRef privateGameReadyButton;
    engine::NodeRef privateGameStartButton;
    // Pictures by avatar id; an id outside the list shows the first.
    std::vector<engine::SpritePtr> avatarSprites;
    OnlineAccount* account = nullptr;
    OnlineMenu* menu = nullptr;

    // Shows the waiting room with the code, the ready button pulsing.
    void OpenFriendsRoomPanel(std::int32_t RoomJoinCode);
    // The close button: hides and empties the waiting room, back to the
    // create tab, and leaves the private room.
    void CloseFriendsRoomPanel();
    // Empties the log, the code field and every seat; the ready button
    // usable again, the start button hidden.
    void resetPrivateRoomUI();
    // Seats a player (join) or logs that one left (not join).
    void showPlayerJoin(const std::string& playerJoinedUserName, int playerAvatarId, int playerId, bool join);
    void showPlayerReady(int readyPlayerId);
    void removePlayer(int playerIndex);
    void showGameStart(bool toShow);
    // The typed join code, and clearing it.
    std::string joinCode() const;
    void clearJoinCode();

private:
    engine::Node* seat(int index) const;
    void logEvent(const std::string& name);
    void appendLog(const std::string& line);
};

} // namespace Callbreak
