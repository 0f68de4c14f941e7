// The menu scene "Login": the header, the main menu and every panel it
// opens, with the menu controller, the shop's coin packs and the daily
// reward wired to them.
#pragma once

#include "scenes/Scenes.h"

namespace scenes {

void buildMenuScene(engine::Node& root, const SceneAssets& assets, const Services& services);

} // namespace scenes
