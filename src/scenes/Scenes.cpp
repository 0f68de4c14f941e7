// The build order of the scenes.
#include "scenes/Scenes.h"

#include "scenes/Showcase.h"

namespace scenes {

SceneAssets makeAssets(engine::sdl::Fonts& fonts) { return {engine::sdl::generateArt(fonts), makeSounds()}; }

void registerScenes(engine::Engine& engine, const SceneAssets& assets)
{
    engine.registerScene("Showcase", [&assets](engine::Node& root) { buildShowcase(root, assets); });
}

} // namespace scenes
