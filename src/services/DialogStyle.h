// The look of the dialogs the device services put over the game (the
// account chooser, the purchase confirmation, the toast), and the small
// builders they share. The pictures come from the game's art; without them
// the dialogs draw plain rectangles.
#pragma once

#include "engine/Math.h"
#include "engine/Node.h"
#include "engine/Sprite.h"

#include <string>

namespace services {

struct DialogStyle {
    engine::SpritePtr panel;  // a light rounded card, stretched to the dialog
    engine::SpritePtr button; // a rounded button, tinted by `accent` or `plain`
    engine::SpritePtr field;  // a rounded text-field frame
    engine::SpritePtr disc;   // a white disc for account initials
    engine::Color panelTint{1, 1, 1, 1};
    engine::Color ink{0.13f, 0.14f, 0.18f, 1};
    engine::Color quietInk{0.42f, 0.44f, 0.5f, 1};
    engine::Color accent{0.16f, 0.45f, 0.86f, 1};
    engine::Color plain{0.88f, 0.9f, 0.94f, 1};
    // The caption of a button that is not the primary one.
    engine::Color buttonInk{0.13f, 0.14f, 0.18f, 1};
    engine::Color warning{0.8f, 0.18f, 0.2f, 1};
};

// A full-canvas dimmed layer that takes every press, so the game under a
// dialog cannot be touched.
engine::Node& addBackdrop(engine::Node& parent, std::string name, float dim = 0.6f);
engine::Node& addPanel(engine::Node& parent, const DialogStyle& style, std::string name, engine::Vec2 size,
                       engine::Vec2 at);
engine::Node& addLabel(engine::Node& parent, std::string name, std::string text, float fontSize,
                       engine::Color color, engine::Vec2 size, engine::Vec2 at,
                       engine::TextAlignment alignment = engine::TextAlignment::Center, bool bold = false);
// A button with a caption; `primary` buttons use the accent colour.
engine::Node& addButton(engine::Node& parent, const DialogStyle& style, std::string name, std::string caption,
                        engine::Vec2 size, engine::Vec2 at, bool primary);
// A text field with its placeholder; returns the field's node.
engine::Node& addField(engine::Node& parent, const DialogStyle& style, std::string name, std::string placeholder,
                       engine::Vec2 size, engine::Vec2 at, int characterLimit);

} // namespace services
