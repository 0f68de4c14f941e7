// The menu's ways into a match while only solo play exists: solo play
// starts as the online controller would start it, and the online actions
// say that they are coming.
#pragma once

#include "menu/OnlinePlay.h"

namespace engine {
class Engine;
}

namespace Callbreak {

class AlertPanel;
class MenuAds;

class SoloOnlyPlay final : public OnlinePlay {
public:
    // All three must outlive this object.
    SoloOnlyPlay(engine::Engine& running, AlertPanel& alertPanel, MenuAds& menuAds)
        : engine(running), alerts(alertPanel), ads(menuAds)
    {
    }

    void OnSinglePlay() override;
    void OnLoginButtonClick(int Lobbyid) override;
    void OnRoomCreateClick() override;
    void OnRoomJoinClick() override;

private:
    void comingSoon();
    engine::Engine& engine;
    AlertPanel& alerts;
    MenuAds& ads;
};

} // namespace Callbreak
