// The menu scene's online part: the online controller with the waiting
// room of a private room and the not-enough-coins popup, made the menu's
// way into every match.
#pragma once

#include "scenes/Scenes.h"

namespace Callbreak {
class MenuController;
} // namespace Callbreak

namespace scenes {

void buildMenuOnline(engine::Node& root, const SceneAssets& assets, const Services& services, Callbreak::MenuController& menu);

} // namespace scenes
