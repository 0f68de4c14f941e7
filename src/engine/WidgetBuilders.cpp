/*
 * Both builders create and position their child through one helper, then add the single part that
 * sets them apart and return the child for further changes.
 */
#include "engine/WidgetBuilders.h"

namespace engine {

namespace {

Node& placed(Node& parent, std::string name, Vec2 size, Vec2 at)
{
    Node& node = parent.addChild(std::move(name));
    node.size = size;
    // The depth is 0, level with the parent's own plane.
    node.localPosition = {at.x, at.y, 0};
    return node;
}

} // namespace

Node& picture(Node& parent, std::string name, SpritePtr sprite, Vec2 size, Vec2 at)
{
    Node& node = placed(parent, std::move(name), size, at);
    node.addImage().sprite = std::move(sprite);
    return node;
}

Node& label(Node& parent, std::string name, std::string text, float fontSize, Vec2 at, Vec2 size)
{
    Node& node = placed(parent, std::move(name), size, at);
    auto& part = node.addText();
    part.text = std::move(text);
    part.fontSize = fontSize;
    return node;
}

} // namespace engine
