// The build order of the scenes.
#include "scenes/Scenes.h"

#include "scenes/Ads.h"
#include "scenes/GamePlay.h"
#include "scenes/LobbyScene.h"
#include "scenes/MenuIcons.h"
#include "scenes/MenuScene.h"
#include "scenes/Showcase.h"
#include "scenes/SignedInAccount.h"
#include "scenes/StartScreen.h"

namespace scenes {

SceneAssets makeAssets(engine::sdl::Fonts& fonts)
{
    return {engine::sdl::generateArt(fonts), makeSounds(), makeSpeakerIcon(false), makeSpeakerIcon(true)};
}

void registerScenes(engine::Engine& engine, const SceneAssets& assets, const Services& given)
{
    static PlacementAds placements;
    static SignedInAccount account;
    Services services = given;
    if (services.ads == nullptr)
        services.ads = &placements;
    if (services.menuAds == nullptr)
        services.menuAds = &placements;
    if (services.account == nullptr)
        services.account = &account;
    // The numbers are fixed: 0 the start screen, 1 the menu, 2 the table,
    // 3 the lobby; the engine showcase comes after the game's scenes.
    engine.registerScene("Start", [&assets, services](engine::Node& root) { buildStartScreen(root, assets, services); });
    engine.registerScene(menuScene, [&assets, services](engine::Node& root) { buildMenuScene(root, assets, services); });
    engine.registerScene(tableScene, [&assets, services](engine::Node& root) { buildGamePlay(root, assets, services); });
    engine.registerScene(lobbyScene, [&assets](engine::Node& root) { buildLobbyScene(root, assets); });
    engine.registerScene("Showcase", [&assets](engine::Node& root) { buildShowcase(root, assets); });
}

} // namespace scenes
