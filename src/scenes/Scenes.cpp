// The build order of the scenes.
#include "scenes/Scenes.h"

#include "scenes/Showcase.h"

namespace scenes {

void registerScenes(engine::Engine& engine, const SceneAssets& assets)
{
    engine.registerScene("Showcase", [&assets](engine::Node& root) { buildShowcase(root, assets); });
}

} // namespace scenes
