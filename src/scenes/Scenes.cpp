// The build order of the scenes.
#include "scenes/Scenes.h"

#include "scenes/Ads.h"
#include "scenes/GamePlay.h"
#include "scenes/GuestAccount.h"
#include "scenes/LobbyScene.h"
#include "scenes/Placeholders.h"
#include "scenes/Showcase.h"

namespace scenes {

SceneAssets makeAssets(engine::sdl::Fonts& fonts) { return {engine::sdl::generateArt(fonts), makeSounds()}; }

void registerScenes(engine::Engine& engine, const SceneAssets& assets, const Services& given)
{
    static PlacementAds placements;
    static GuestAccount guest;
    Services services = given;
    if (services.ads == nullptr)
        services.ads = &placements;
    if (services.account == nullptr)
        services.account = &guest;
    // The numbers are fixed: 0 the start screen, 1 the menu, 2 the table,
    // 3 the lobby; the engine showcase comes after the game's scenes.
    engine.registerScene("Start", [&assets](engine::Node& root) { buildStartPlaceholder(root, assets); });
    engine.registerScene(menuScene, [&assets](engine::Node& root) { buildMenuPlaceholder(root, assets); });
    engine.registerScene(tableScene, [&assets, services](engine::Node& root) { buildGamePlay(root, assets, services); });
    engine.registerScene(lobbyScene, [&assets](engine::Node& root) { buildLobbyScene(root, assets); });
    engine.registerScene("Showcase", [&assets](engine::Node& root) { buildShowcase(root, assets); });
}

} // namespace scenes
