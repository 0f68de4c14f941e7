// Builders for the services' dialogs.
#include "services/DialogStyle.h"

#include "engine/Engine.h"
#include "engine/WidgetBuilders.h"

namespace services {

using engine::Node;
using engine::Vec2;

// Builds the parts of a dialog as nodes under a given parent and returns each new node, so that
// callers can add to it. Panels, buttons and fields start as a picture with a sprite from the
// style and then get their colour and behaviour. Buttons and fields add their texts as child
// labels through addLabel().
engine::Node& addBackdrop(Node& parent, std::string name, float dim)
{
    Node& backdrop = parent.addChild(std::move(name));
    backdrop.size = engine::canvasSize;
    auto& image = backdrop.addImage();
    image.color = {0, 0, 0, dim};
    image.raycastTarget = true;
    return backdrop;
}

engine::Node& addPanel(Node& parent, const DialogStyle& style, std::string name, Vec2 size, Vec2 at)
{
    Node& panel = engine::picture(parent, std::move(name), style.panel, size, at);
    auto& image = *panel.image;
    image.color = style.panelTint;
    image.raycastTarget = true;
    // A picture that lets a little through, drawn twice, hides the game.
    if (style.panel != nullptr) {
        Node& shade = panel.addChild("Shade");
        shade.size = size;
        // Copies the finished image, so it must come after the tint and the raycast flag are set.
        // At an opacity of 0.9 one layer lets 10% through, two let 1%.
        shade.addImage() = image;
    }
    return panel;
}

engine::Node& addLabel(Node& parent, std::string name, std::string text, float fontSize, engine::Color color, Vec2 size,
                       Vec2 at, engine::TextAlignment alignment, bool bold)
{
    Node& line = engine::label(parent, std::move(name), std::move(text), fontSize, at, size);
    auto& part = *line.text;
    part.color = color;
    part.alignment = alignment;
    part.bold = bold;
    return line;
}

engine::Node& addButton(Node& parent, const DialogStyle& style, std::string name, std::string caption, Vec2 size,
                        Vec2 at, bool primary)
{
    Node& button = engine::picture(parent, std::move(name), style.button, size, at);
    button.image->color = primary ? style.accent : style.plain;
    button.addButton();
    // The caption's box is the whole button and its font follows the height: a button 86 high gets
    // a size of 34.4.
    addLabel(button, "Text", std::move(caption), size.y * 0.4f, primary ? engine::Color::white() : style.buttonInk, size,
             {0, 0}, engine::TextAlignment::Center, true);
    return button;
}

engine::Node& addField(Node& parent, const DialogStyle& style, std::string name, std::string placeholder, Vec2 size,
                       Vec2 at, int characterLimit)
{
    Node& field = engine::picture(parent, std::move(name), style.field, size, at);
    // White leaves the sprite's own colours as they are; without a sprite, the plain colour tints
    // the bare rectangle.
    field.image->color = style.field ? engine::Color::white() : style.plain;
    auto& input = field.addInputField();
    input.characterLimit = characterLimit;
    // The labels are centred, so the 48 taken off the width leaves 24 free on each side: a field
    // 600 wide has 552 for its text.
    Vec2 inner{size.x - 48, size.y};
    Node& text = addLabel(field, "Text", "", size.y * 0.42f, style.ink, inner, {0, 0}, engine::TextAlignment::Left);
    Node& hint = addLabel(field, "Placeholder", std::move(placeholder), size.y * 0.42f, style.quietInk, inner, {0, 0},
                          engine::TextAlignment::Left);
    // The input field is told which label is which; both have the same box and font size, so typed
    // text appears just where the placeholder stood.
    input.textComponent = text;
    input.placeholder = hint;
    return field;
}

} // namespace services
