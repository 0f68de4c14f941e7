// The lobby scene "Lobby": who is logged in, the open game rooms as rows to
// tap, a new room of the table, and the way back to the menu.
#pragma once

#include "scenes/Scenes.h"

namespace scenes {

void buildLobbyScene(engine::Node& root, const SceneAssets& assets);

} // namespace scenes
