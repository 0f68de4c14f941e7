/*
 * Starts a solo match directly and answers the online actions with one shared alert, so callers
 * can use the OnlinePlay interface unchanged.
 */
#include "menu/SoloOnlyPlay.h"

#include "account/AlertPanel.h"
#include "account/AuthController.h"
#include "engine/Engine.h"
#include "menu/AudioController.h"
#include "menu/MenuAds.h"
#include "online/Settings.h"

namespace Callbreak {

void SoloOnlyPlay::OnSinglePlay()
{
    ads.RequestSoloBanner();
    // Analytics and sound are skipped when their controllers are absent; the match still starts.
    if (AuthController::instance != nullptr && AuthController::instance->auth != nullptr)
        AuthController::instance->auth->logEvent("Single_Player");
    if (AudioController::Instance != nullptr)
        AudioController::Instance->PlaySfx(AudioController::clickSound);
    // Set before the load is requested, so the flag already holds when the table scene starts.
    Settings::isSinglePlayer = true;
    engine.loadScene("GamePlay");
}

void SoloOnlyPlay::OnLoginButtonClick(int) { comingSoon(); }
void SoloOnlyPlay::OnRoomCreateClick() { comingSoon(); }
void SoloOnlyPlay::OnRoomJoinClick() { comingSoon(); }

void SoloOnlyPlay::comingSoon() { alerts.ShowAlert("Coming soon", "Online play is on its way. Try a solo match meanwhile.", true); }

} // namespace Callbreak
