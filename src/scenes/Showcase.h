// The engine showcase: one scene with every widget, tween and routine kind
// on it, for looking at the engine and for its rendering tests.
#pragma once

#include "scenes/Scenes.h"

namespace scenes {

void buildShowcase(engine::Node& root, const SceneAssets& assets);

} // namespace scenes
