// Input as the backends report it and as controllers read it. Positions are
// in canvas units (origin at the canvas centre, y up).
#pragma once

#include "engine/Math.h"

#include <string>

namespace engine {

struct InputEvent {
    enum class Type { PointerDown, PointerMove, PointerUp, Back, Escape, TextTyped, Backspace, Quit };
    Type type;
    Vec2 position{};
    std::string text{}; // TextTyped only
};

// This frame's input state.
struct Input {
    Vec2 pointerPosition;
    // Pressed during this frame.
    bool pointerDown = false;
    // Held down now (pressed this frame or earlier).
    bool pointerHeld = false;
    bool pointerUp = false;
    // The device's back key, and escape on a keyboard (they are one key on
    // the desktop: escape sets both).
    bool backPressed = false;
    bool escapePressed = false;
};

} // namespace engine
