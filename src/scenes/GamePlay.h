// The table scene "GamePlay": every element of the match table, the table
// controller and, on the same object, the local match host.
#pragma once

#include "scenes/Scenes.h"

namespace scenes {

void buildGamePlay(engine::Node& root, const SceneAssets& assets, const Services& services);

} // namespace scenes
