// Small pictures of the menu drawn at start-up: the sound button's speaker,
// with waves while sound is on and a cross while it is off.
#pragma once

#include "engine/Sprite.h"

namespace scenes {

engine::SpritePtr makeSpeakerIcon(bool muted);

} // namespace scenes
