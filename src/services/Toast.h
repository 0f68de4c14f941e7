// A short message that slides up at the bottom of the screen, stays a
// moment and fades: it tells the player something happened without asking
// anything.
#pragma once

#include "engine/Engine.h"
#include "services/DialogStyle.h"

#include <string>

namespace services {

// Shows `message` over everything for `seconds` of real time; a newer toast
// replaces an older one. The node is named "Toast", its text "Toast/Text".
void showToast(engine::Engine& engine, const DialogStyle& style, const std::string& message, float seconds = 2.5f);

} // namespace services
