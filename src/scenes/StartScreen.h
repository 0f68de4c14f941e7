// The start screen (scene 0): the title, the guest and account sign-in
// buttons, the loading indicator, the sign-in error line and, on the
// sign-in controller's kept object, the no-internet pop-up.
#pragma once

#include "scenes/Scenes.h"

namespace scenes {

void buildStartScreen(engine::Node& root, const SceneAssets& assets, const Services& services);

} // namespace scenes
