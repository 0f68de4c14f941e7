// The menu's ways into a match, as the menu calls them: solo play, a quick
// match at one of the four tables, and creating or joining a private room.
// The online controller of the menu scene takes them (the menu scene's
// set-up passes them on).
#pragma once

namespace Callbreak {

class OnlinePlay {
public:
    virtual ~OnlinePlay() = default;

    // Solo play: the solo banner, analytics, the click, the single-player
    // flag and the table scene.
    virtual void OnSinglePlay() = 0;
    // A table button of the lobby panel: table 0 to 3 by entry fee.
    virtual void OnLoginButtonClick(int Lobbyid) = 0;
    // The friends panel's create and join buttons: the waiting alert, then
    // the private-room login.
    virtual void OnRoomCreateClick() = 0;
    virtual void OnRoomJoinClick() = 0;
};

} // namespace Callbreak
