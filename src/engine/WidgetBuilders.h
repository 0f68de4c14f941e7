// Builders for the pieces every screen is made of: a picture and a line of
// text, each a new child placed in its parent.
#pragma once

#include "engine/Math.h"
#include "engine/Node.h"
#include "engine/Sprite.h"

#include <string>

namespace engine {

// A child of `parent` of `size`, its centre `at` from the parent's centre,
// with an image part that shows `sprite` (none: a plain rectangle).
Node& picture(Node& parent, std::string name, SpritePtr sprite, Vec2 size, Vec2 at);
// A child of `parent` of `size`, its centre `at` from the parent's centre,
// with a text part that shows `text` at `fontSize`.
Node& label(Node& parent, std::string name, std::string text, float fontSize, Vec2 at, Vec2 size = {600, 60});

} // namespace engine
