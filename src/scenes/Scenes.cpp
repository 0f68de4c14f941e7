// The build order of the scenes.
#include "scenes/Scenes.h"

#include "scenes/Ads.h"
#include "scenes/GamePlay.h"
#include "scenes/LobbyScene.h"
#include "scenes/MenuScene.h"
#include "scenes/Placeholders.h"
#include "scenes/Showcase.h"
#include "scenes/SignedInAccount.h"
#include "scenes/StartScreen.h"

namespace scenes {

SceneAssets makeAssets(engine::sdl::Fonts& fonts) { return {engine::sdl::generateArt(fonts), makeSounds()}; }

void registerScenes(engine::Engine& engine, const SceneAssets& assets, const Services& given)
{
    static PlacementAds placements;
    static SignedInAccount account;
    Services services = given;
    if (services.ads == nullptr)
        services.ads = &placements;
    if (services.account == nullptr)
        services.account = &account;
    // The numbers are fixed: 0 the start screen, 1 the menu, 2 the table,
    // 3 the lobby; the engine showcase comes after the game's scenes.
    // Without a backend nobody can sign in: a program that has none (a
    // test of the table or of the advertisements) gets the stand-ins that
    // go straight from the start screen to a menu of solo play.
    if (services.backend == nullptr) {
        engine.registerScene("Start", [&assets](engine::Node& root) { buildStartPlaceholder(root, assets); });
        engine.registerScene(menuScene, [&assets](engine::Node& root) { buildMenuPlaceholder(root, assets); });
    } else {
        engine.registerScene("Start", [&assets, services](engine::Node& root) { buildStartScreen(root, assets, services); });
        engine.registerScene(menuScene, [&assets, services](engine::Node& root) { buildMenuScene(root, assets, services); });
    }
    engine.registerScene(tableScene, [&assets, services](engine::Node& root) { buildGamePlay(root, assets, services); });
    engine.registerScene(lobbyScene, [&assets](engine::Node& root) { buildLobbyScene(root, assets); });
    engine.registerScene("Showcase", [&assets](engine::Node& root) { buildShowcase(root, assets); });
}

} // namespace scenes
