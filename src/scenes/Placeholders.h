// Stand-ins for the scenes whose controllers are still to come, so that
// the scene numbers hold from now on: the start screen goes straight on to
// the menu, the menu offers a solo match.
#pragma once

#include "scenes/Scenes.h"

namespace scenes {

void buildStartPlaceholder(engine::Node& root, const SceneAssets& assets);
void buildMenuPlaceholder(engine::Node& root, const SceneAssets& assets);

} // namespace scenes
